#include "lifecycle/engine/tools/write_story_tool.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_checks.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_steps.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "lifecycle/engine/plans/scope_links.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "lifecycle/engine/tools/tool_value.h"
#include "record/operations/planning_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/types/item.h"
#include "record/types/party.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

#include <algorithm>

namespace quorl {

namespace {

Item writtenStory(std::string title, std::string body, std::string focus, ItemPriority priority, std::int64_t rank,
              const Item &plan)
{
    return Item(std::move(title), std::move(body), priority, rank, plan.sourceKind, 1, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::move(focus), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, false, PrototypeWish::optional, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, plan.id);
}

// The refusal of a second story for a plan whose outcome is one story.
std::string outcomeIsOneStory(const Item &story)
{
    return "the outcome is one story, and ‘" + story.title + "’ is it. Pass its story_id (" + idText(story.id)
           + ") to revise it.";
}

} // namespace

QCoro::Task<JSONValue> writeStory(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups lookups = engine->lookups();
    auto planning = signedOffPlan(engine, caller, tool, ItemShape::story);
    const Item plan = co_await std::move(planning);
    const QUuid planID = plan.id;

    // Every argument is read and checked before the first write.
    std::optional<std::vector<QUuid>> scopes;
    if (std::optional<std::vector<std::string>> names = arguments.optionalTexts("scopes")) {
        auto resolving = scopeIDs(engine, std::move(*names));
        scopes = co_await std::move(resolving);
    }
    auto readingTests = testSpecs(engine, arguments.list("tests"));
    const std::vector<TestSpec> tests = co_await std::move(readingTests);
    auto readingSubtasks
        = subtaskSpecs(engine, arguments.optionalList("subtasks").value_or(std::vector<ToolArguments>()));
    const std::vector<SubtaskSpec> subtasks = co_await std::move(readingSubtasks);
    ItemPriority priority = plan.priority == ItemPriority::unsorted ? ItemPriority::normal : plan.priority;
    if (std::optional<ItemPriority> given = arguments.optionalChoice<ItemPriority>("priority"))
        priority = *given;

    Steps steps(tool);
    Item story = plan;
    if (!arguments.has("story_id")) {
        auto listing = store->perform([planID](StoreSession &session) { return storiesOfPlan(session, planID); });
        const std::vector<Item> written = co_await std::move(listing);
        if (!written.empty())
            throw QuorlError(tool + ": " + outcomeIsOneStory(written.front()));
        auto ranking = store->perform([](StoreSession &session) {
            return items(session, ResolutionFilter::resolved(Resolution::story));
        });
        const std::vector<Item> live = co_await std::move(ranking);
        std::int64_t rank = 0;
        for (const Item &other : live)
            if (!other.epicID && other.priority == priority)
                rank = std::max(rank, Item::rankAfter(other.rank));
        std::string title = arguments.text("title");
        std::string body = arguments.text("body");
        std::string focus = arguments.text("focus");
        const Item made = writtenStory(std::move(title), std::move(body), std::move(focus), priority, rank, plan);
        auto inserting = steps.run<Item>("the story", [store, made, planID]() -> QCoro::Task<Item> {
            // The plan's story is looked for again in the insert's own
            // transaction: a call made at the same time passed the look
            // above as well, and each wrote a story of its own.
            auto writing = store->transaction([made, planID](StoreSession &session) {
                const std::vector<Item> others = storiesOfPlan(session, planID);
                if (!others.empty())
                    throw QuorlError(outcomeIsOneStory(others.front()));
                return session.insertRow(made);
            });
            co_return co_await std::move(writing);
        });
        story = co_await std::move(inserting);
    } else {
        // A story whose later step failed stays unresolved; its own plan may
        // still name it, so the call that finishes it can reach it.
        auto resolving = lookups.resolveID<Item>(arguments.text("story_id"), tool, arguments.name("story_id"),
                                                 "story", [planID](const Item &item) {
                                                     return item.isStory() ||
                                                            (!item.resolution && item.planItemID == planID);
                                                 });
        const QUuid storyID = co_await std::move(resolving);
        auto requiring = lookups.require<Item>(storyID);
        story = co_await std::move(requiring);
        if (story.planItemID != planID)
            throw QuorlError(tool + ": ‘" + story.title + "’ was not written by this plan.");
        if (story.epicID)
            throw QuorlError(tool + ": ‘" + story.title + "’ is in an epic now; its coordinator changes it.");
        if (story.developerConversationID)
            throw QuorlError(tool + ": ‘" + story.title + "’ is picked up; its developer has it now.");
        story.title = arguments.text("title");
        story.focus = arguments.text("focus");
        story.body = arguments.text("body");
        story.priority = priority;
        auto updating = steps.run<Item>("the story", [store, story]() -> QCoro::Task<Item> {
            auto writing = store->update(story);
            co_return co_await std::move(writing);
        });
        story = co_await std::move(updating);
    }

    const QUuid storyID = story.id;
    if (scopes) {
        auto writing = steps.run("the scopes it touches",
                                 [store, storyID, scopes]() { return linkItemScopes(store, storyID, *scopes); });
        co_await std::move(writing);
    }
    auto linking = steps.run("its tests", [engine, storyID, tests]() -> QCoro::Task<void> {
        auto writing = writeStoryTests(engine, storyID, tests);
        co_await std::move(writing);
    });
    co_await std::move(linking);
    auto listing = steps.run("its subtasks", [engine, storyID, subtasks]() -> QCoro::Task<void> {
        auto writing = writeSubtasks(engine, storyID, subtasks);
        co_await std::move(writing);
    });
    co_await std::move(listing);
    if (!story.isStory()) {
        const std::string note = "from ‘" + plan.title + "’";
        const Party by = Party::conversation(caller.id);
        auto placing = steps.run<Item>("its place on Stories", [store, storyID, note, by]() -> QCoro::Task<Item> {
            auto resolving = store->perform([storyID, note, by](StoreSession &session) {
                return quorl::resolve(session, storyID, Resolution::story, note, by);
            });
            co_return co_await std::move(resolving);
        });
        story = co_await std::move(placing);
    }

    engine->stretches().reloadSoon();
    auto staging = store->perform(
        [storyID](StoreSession &session) { return currentStage(session, StageSubject::story(storyID)); });
    const std::optional<Stage> stage = co_await std::move(staging);
    co_return ToolResult(
        {{"story", ToolValue::id(storyID)},
         {"title", ToolValue::text(story.title)},
         {"stage", ToolValue::text(stageWordOrDone(stage))},
         {"note", ToolValue::text("On Stories, unallocated, with this item as where it came from. Send it with "
                                  "submit_plan.")}});
}

} // namespace quorl
