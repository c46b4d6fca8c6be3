#include "lifecycle/engine/plans/plan_writers.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/scope_links.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <functional>

// Every writer here reconciles in place: rows keep their ids, a row whose
// values stay is never written (so its updated_at stays too), and each
// write is a transaction of its own, so a writer run again after a failure
// finds what it wrote and finishes the rest.

namespace quorl {

namespace {

// The rows of one owner kept by position: the row at index i takes spec i.
// The extra rows go first and the rest are renumbered upwards, so no single
// write makes two live rows of the owner share a position.
template<typename Row, typename Spec>
QCoro::Task<std::vector<Row>> writeByPosition(std::shared_ptr<ProjectStore> store, std::vector<Row> rows,
                                              std::vector<Spec> specs,
                                              std::function<Row(std::int64_t, const Spec &)> make,
                                              std::function<void(Row &, const Spec &)> apply)
{
    for (std::size_t index = specs.size(); index < rows.size(); ++index) {
        auto removing = store->remove<Row>(rows[index].id);
        co_await std::move(removing);
    }
    std::vector<Row> written;
    for (std::size_t index = 0; index < specs.size(); ++index) {
        const auto position = static_cast<std::int64_t>(index);
        if (index >= rows.size()) {
            auto inserting = store->insert(make(position, specs[index]));
            written.push_back(co_await std::move(inserting));
            continue;
        }
        Row row = rows[index];
        row.position = position;
        apply(row, specs[index]);
        if (row == rows[index]) {
            written.push_back(std::move(row));
            continue;
        }
        auto updating = store->update(std::move(row));
        written.push_back(co_await std::move(updating));
    }
    co_return written;
}

} // namespace

QCoro::Task<std::vector<Phase>> writePhases(std::shared_ptr<LifecycleEngine> engine, QUuid epicID,
                                            std::vector<PhaseSpec> specs)
{
    const EngineRecord store = engine->store();
    auto reading = store->perform([epicID](StoreSession &session) { return phasesOfEpic(session, epicID); });
    std::vector<Phase> rows = co_await std::move(reading);
    auto writing = writeByPosition<Phase, PhaseSpec>(
        store, std::move(rows), std::move(specs),
        [epicID](std::int64_t position, const PhaseSpec &spec) {
            return Phase(epicID, position, spec.name, spec.proves);
        },
        [](Phase &row, const PhaseSpec &spec) {
            row.name = spec.name;
            row.proves = spec.proves;
        });
    std::vector<Phase> written = co_await std::move(writing);
    co_return written;
}

QCoro::Task<std::vector<Subtask>> writeSubtasks(std::shared_ptr<LifecycleEngine> engine, QUuid storyID,
                                                std::vector<SubtaskSpec> specs)
{
    const EngineRecord store = engine->store();
    auto reading = store->perform([storyID](StoreSession &session) { return subtasksOfStory(session, storyID); });
    std::vector<Subtask> rows = co_await std::move(reading);
    auto writing = writeByPosition<Subtask, SubtaskSpec>(
        store, std::move(rows), std::move(specs),
        [storyID](std::int64_t position, const SubtaskSpec &spec) {
            return Subtask(storyID, position, spec.what, spec.surfaceID, spec.judge, spec.notJudge, spec.prototype);
        },
        [](Subtask &row, const SubtaskSpec &spec) {
            row.what = spec.what;
            row.surfaceID = spec.surfaceID;
            row.judge = spec.judge;
            row.notJudge = spec.notJudge;
            row.prototype = spec.prototype;
        });
    std::vector<Subtask> written = co_await std::move(writing);
    // Whatever changed, a subtask no longer approved by its latest show
    // must take the story back out of a settled Subtasks stage.
    auto unsettling = store->perform([storyID](StoreSession &session) { quorl::unsettleSubtasks(session, storyID); });
    co_await std::move(unsettling);
    co_return written;
}

QCoro::Task<std::vector<StoryTest>> writeStoryTests(std::shared_ptr<LifecycleEngine> engine, QUuid storyID,
                                                    std::vector<TestSpec> specs)
{
    const EngineRecord store = engine->store();
    auto reading = store->perform([storyID](StoreSession &session) { return storyTestsOfStory(session, storyID); });
    const std::vector<StoryTest> rows = co_await std::move(reading);
    for (const StoryTest &row : rows) {
        const bool named = std::any_of(specs.begin(), specs.end(),
                                       [&](const TestSpec &spec) { return spec.testID == row.testID; });
        if (named)
            continue;
        auto removing = store->remove<StoryTest>(row.id);
        co_await std::move(removing);
    }
    std::vector<StoryTest> written;
    for (TestSpec &spec : specs) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const StoryTest &row) { return row.testID == spec.testID; });
        if (found == rows.end()) {
            auto inserting = store->insert(StoryTest(storyID, spec.testID, spec.selected, spec.reason));
            written.push_back(co_await std::move(inserting));
            continue;
        }
        StoryTest row = *found;
        row.selected = spec.selected;
        row.reason = spec.reason;
        if (row == *found) {
            written.push_back(std::move(row));
            continue;
        }
        auto updating = store->update(std::move(row));
        written.push_back(co_await std::move(updating));
    }
    co_return written;
}

namespace {

// The sentence that refuses an item a story spec names, or none when it
// may become a story of the epic.
std::optional<std::string> storyRefusal(const Item &item, const Epic &epic)
{
    if (epic.itemID && item.id == *epic.itemID)
        return "‘" + item.title + "’ is the plan this epic comes from, not one of its stories; write the story it "
                                  "calls for without item_id.";
    if (item.epicID && *item.epicID != epic.id)
        return "‘" + item.title + "’ belongs to another epic.";
    if (item.resolution == Resolution::planned)
        return "‘" + item.title + "’ was resolved as a plan, not a story.";
    if (item.resolution == Resolution::wontDo)
        return "‘" + item.title + "’ was resolved as won't do, not a story.";
    return std::nullopt;
}

Item newStory(const StorySpec &spec, const Epic &epic, ItemSourceKind sourceKind)
{
    return Item(spec.title, std::string(), ItemPriority::unsorted, 0, sourceKind, 1, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, false, PrototypeWish::optional, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, epic.itemID);
}

} // namespace

QCoro::Task<WrittenStories> writeStories(std::shared_ptr<LifecycleEngine> engine, Epic epic,
                                         std::vector<StorySpec> specs, std::vector<Phase> phases)
{
    const EngineRecord store = engine->store();
    const RecordLookups lookups = engine->lookups();
    const QUuid epicID = epic.id;
    auto reading = store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); });
    const std::vector<Item> rows = co_await std::move(reading);
    ItemSourceKind sourceKind = ItemSourceKind::person;
    if (epic.itemID) {
        auto fetching = store->fetch<Item>(*epic.itemID);
        if (const std::optional<Item> plan = co_await std::move(fetching))
            sourceKind = plan->sourceKind;
    }
    WrittenStories written;
    std::set<QUuid> taken;
    for (std::size_t index = 0; index < specs.size(); ++index) {
        const StorySpec &spec = specs[index];
        const auto phase = std::find_if(phases.begin(), phases.end(),
                                        [&](const Phase &phase) { return phase.name == spec.phase; });
        if (phase == phases.end())
            throw QuorlError("The plan has no phase ‘" + spec.phase + "’.");
        std::optional<Item> story;
        if (spec.itemID) {
            auto requiring = lookups.require<Item>(*spec.itemID);
            story = co_await std::move(requiring);
            if (const std::optional<std::string> refusal = storyRefusal(*story, epic))
                throw QuorlError(*refusal);
        } else {
            const auto same = std::find_if(rows.begin(), rows.end(), [&](const Item &row) {
                return row.title == spec.title && !taken.contains(row.id);
            });
            story = same == rows.end() ? newStory(spec, epic, sourceKind) : *same;
        }
        const Item before = *story;
        story->title = spec.title;
        story->focus = spec.focus;
        if (spec.body)
            story->body = *spec.body;
        if (!story->resolution) {
            story->resolution = Resolution::story;
            story->resolvedAt = store->now();
        }
        story->epicID = epicID;
        story->phaseID = phase->id;
        story->planOrder = static_cast<std::int64_t>(index);
        auto fetching = store->fetch<Item>(story->id);
        const std::optional<Item> stored = co_await std::move(fetching);
        if (!stored) {
            auto inserting = store->insert(std::move(*story));
            story = co_await std::move(inserting);
        } else if (*story != before) {
            auto updating = store->update(std::move(*story));
            story = co_await std::move(updating);
        }
        if (spec.scopeIDs) {
            auto setting = linkItemScopes(store, story->id, *spec.scopeIDs);
            co_await std::move(setting);
        }
        taken.insert(story->id);
        written.stories.push_back(std::move(*story));
    }
    for (Item row : rows) {
        if (!row.phaseID || taken.contains(row.id))
            continue;
        row.epicID.reset();
        row.phaseID.reset();
        row.planOrder.reset();
        auto updating = store->update(std::move(row));
        written.left.push_back(co_await std::move(updating));
    }
    co_return written;
}

} // namespace quorl
