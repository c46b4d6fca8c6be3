#include "lifecycle/engine/tools/write_subtasks_tool.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "lifecycle/engine/tools/tool_value.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr const char *tool = "write_subtasks";

// Why a shown subtask cannot be set aside, or none when it may be: only
// the person's redirect, with nothing of it still waiting on them, lets a
// developer take a shown part out of the story.
std::optional<std::string> setAsideRefusal(const std::vector<Show> &shows)
{
    if (shows.empty())
        return "it has not been shown, so leave it out of the list instead";
    const bool waiting = std::any_of(shows.begin(), shows.end(), [](const Show &show) { return !show.verdict; });
    if (waiting)
        return "a show of it still waits on the person";
    const ShowVerdict latest = *shows.back().verdict;
    if (latest == ShowVerdict::redirect)
        return std::nullopt;
    std::string verdict(rawValue(latest));
    std::replace(verdict.begin(), verdict.end(), '_', ' ');
    return "the person's latest verdict on it is " + verdict;
}

} // namespace

QCoro::Task<JSONValue> writeSubtasksTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments)
{
    const EngineRecord store = engine->store();
    const RecordLookups lookups = engine->lookups();
    auto finding = storyID(engine, caller, tool);
    const QUuid storyID = co_await std::move(finding);
    auto reading = subtaskSpecs(engine, arguments.list("subtasks"));
    std::vector<SubtaskSpec> specs = co_await std::move(reading);
    const std::vector<std::string> asideTexts = arguments.optionalTexts("set_aside").value_or(std::vector<std::string>{});

    std::vector<QUuid> aside;
    for (const std::string &text : asideTexts) {
        auto resolving = lookups.resolveID<Subtask>(text, tool, "set_aside", std::nullopt,
                                                    [storyID](const Subtask &subtask) {
                                                        return subtask.storyID == storyID;
                                                    });
        const QUuid id = co_await std::move(resolving);
        // Named again, by its id or a prefix of it, it is set aside once: a
        // second removal would find no live row once the list was half done.
        if (std::find(aside.begin(), aside.end(), id) != aside.end())
            continue;
        auto requiring = lookups.require<Subtask>(id);
        const Subtask subtask = co_await std::move(requiring);
        auto showing = store->perform([storyID](StoreSession &session) { return showsOfStory(session, storyID); });
        std::vector<Show> shows = co_await std::move(showing);
        std::erase_if(shows, [id](const Show &show) { return show.subtaskID != id; });
        if (const std::optional<std::string> refusal = setAsideRefusal(shows))
            throw QuorlError(std::string(tool) + ": ‘" + oneLine(subtask.what) +
                             "’ can be set aside only once the person has redirected it and nothing of it waits on "
                             "them; " + *refusal + ".");
        aside.push_back(id);
    }

    auto listing = store->perform([storyID](StoreSession &session) { return subtasksOfStory(session, storyID); });
    std::vector<Subtask> kept = co_await std::move(listing);
    std::erase_if(kept, [&](const Subtask &subtask) {
        return std::find(aside.begin(), aside.end(), subtask.id) != aside.end();
    });
    for (std::size_t index = specs.size(); index < kept.size(); ++index) {
        const QUuid subtaskID = kept[index].id;
        auto latest = store->perform(
            [storyID, subtaskID](StoreSession &session) { return latestShow(session, storyID, subtaskID); });
        const std::optional<Show> shown = co_await std::move(latest);
        if (!shown)
            continue;
        throw QuorlError(std::string(tool) + ": subtask " + std::to_string(index + 1) + ", ‘" +
                         oneLine(kept[index].what) + "’, has been shown; keep it in the list at its place" +
                         (aside.empty() ? ", or set it aside with set_aside once the person has redirected it."
                                        : "."));
    }

    for (const QUuid &id : aside) {
        auto removing = store->remove<Subtask>(id);
        co_await std::move(removing);
    }
    auto writing = writeSubtasks(engine, storyID, std::move(specs));
    const std::vector<Subtask> written = co_await std::move(writing);
    auto staging =
        store->perform([storyID](StoreSession &session) { return currentStage(session, StageSubject::story(storyID)); });
    const std::optional<Stage> stage = co_await std::move(staging);

    ToolValue::List subtasks;
    for (const Subtask &subtask : written)
        subtasks.push_back(ToolValue::object({{"what", ToolValue::text(subtask.what)}, {"id", ToolValue::id(subtask.id)}}));
    co_return ToolResult({{"story", ToolValue::id(storyID)},
                          {"stage", ToolValue::text(stageWordOrDone(stage))},
                          {"subtasks", ToolValue::list(std::move(subtasks))}});
}

} // namespace quorl
