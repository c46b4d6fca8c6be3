#include "lifecycle/engine/tools/show_tools.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_asking.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/gates/engine_gate_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/option_draft.h"
#include "record/types/subtask.h"

namespace quorl {

namespace {

constexpr std::string_view verdictNote =
    "Stop for the verdict. Write and run no tests for this until the story\u2019s Build is complete; a show that is "
    "sent back is shown again without them.";

// What is read after the write only adds to the answer: the show and its
// input are recorded by then, so a failing read is logged and the answer
// says what was written.
void logAfterWrite(const LifecycleEngine &engine, const std::string &tool, std::exception_ptr failure)
{
    if (AppModel *model = engine.model())
        if (const auto log = model->sharedLog())
            log->record(tool + " recorded its show, but a read after it failed: " + errorDescription(failure),
                        LogCategory::engine);
}

} // namespace

QCoro::Task<JSONValue> recordShow(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const RecordLookups records = engine->lookups();
    const EngineRecord store = engine->store();

    std::optional<QUuid> subtaskID;
    if (arguments.optionalText("subtask_id")) {
        auto resolving = records.resolveID<Subtask>(arguments.text("subtask_id"), tool, arguments.name("subtask_id"));
        subtaskID = co_await std::move(resolving);
    }
    std::optional<QUuid> named;
    if (arguments.optionalText("story")) {
        auto resolving = records.resolveID<Item>(arguments.text("story"), tool, arguments.name("story"));
        named = co_await std::move(resolving);
    }
    QUuid storyID;
    if (subtaskID) {
        auto requiring = records.require<Subtask>(*subtaskID);
        const Subtask subtask = co_await std::move(requiring);
        storyID = subtask.storyID;
        if (named && *named != storyID)
            throw QuorlError("Subtask " + storedUUID(subtask.id) + " belongs to another story.");
    } else {
        storyID = named ? *named : itemID(caller, tool);
    }
    if (caller.about && caller.about->id != storyID)
        throw QuorlError("This conversation shows its own work; " + storedUUID(storyID) + " is another\u2019s.");
    if (!subtaskID) {
        auto requiring = records.require<Item>(storyID);
        const Item item = co_await std::move(requiring);
        if (item.isStory())
            throw QuorlError("record_show: name the subtask (subtask_id). The person looks only at a story\u2019s "
                             "visual parts, each a subtask; add one with write_subtasks when you built something they "
                             "should see and have not. When the coding is done call complete_build: nothing waits on "
                             "the person for it.");
    }
    auto finding = surface(engine, arguments.text("surface"));
    const Surface shownOn = co_await std::move(finding);
    auto verifying = resolveCommit(engine, arguments.text("commit"), caller.cwd);
    const std::string commit = co_await std::move(verifying);
    const std::string whatToCheck = arguments.text("what_to_check");
    const std::optional<std::string> address = arguments.optionalText("address");
    const std::vector<OptionDraft> options = optionDrafts(arguments);

    auto recording = store->perform([=, by = caller.id, surfaceID = shownOn.id](StoreSession &session) {
        return quorl::recordShow(session, storyID, subtaskID, surfaceID, by, commit, whatToCheck, address, options,
                                 std::nullopt, by);
    });
    const RecordedShow recorded = co_await std::move(recording);
    engine->surfaceShown(recorded.show);

    std::vector<ToolResult::Member> members{{"show", ToolValue::id(recorded.show.id)},
                                            {"input", ToolValue::id(recorded.input.id)},
                                            {"input_kind", ToolValue::text(std::string(rawValue(recorded.input.kind)))}};
    std::exception_ptr failure;
    try {
        auto warning = engine->warnApprovedShowMoved(storyID, commit);
        co_await std::move(warning);
        auto requiring = records.require<Item>(storyID);
        const Item item = co_await std::move(requiring);
        if (item.isStory()) {
            auto staging = store->perform(
                [storyID](StoreSession &session) { return currentStage(session, StageSubject::story(storyID)); });
            const std::optional<Stage> stage = co_await std::move(staging);
            members.push_back({"stage", ToolValue::text(stageWordOrDone(stage))});
            members.push_back({"note", ToolValue::text(std::string(verdictNote))});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logAfterWrite(*engine, tool, failure);
    co_return ToolResult(members);
}

QCoro::Task<JSONValue> reopenSignoff(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const RecordLookups records = engine->lookups();
    const EngineRecord store = engine->store();

    auto resolving = records.resolveID<Show>(arguments.text("show_id"), tool, arguments.name("show_id"));
    const QUuid showID = co_await std::move(resolving);
    auto requiring = records.require<Show>(showID);
    const Show show = co_await std::move(requiring);
    if (caller.about && caller.about->id != show.storyID)
        throw QuorlError("Show " + storedUUID(show.id) + " is another story\u2019s.");
    auto locating = checkout(engine, caller, show.storyID);
    const std::filesystem::path folder = co_await std::move(locating);
    auto heading = LifecycleEngine::git(folder, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(heading);
    const std::string whatChanged = arguments.text("what_changed");
    const std::string why = arguments.text("why");

    auto reopening = store->perform([=, by = caller.id](StoreSession &session) {
        return quorl::reopenSignoff(session, showID, whatChanged, why, head, by, std::nullopt);
    });
    const RecordedShow recorded = co_await std::move(reopening);
    engine->surfaceShown(recorded.show);

    std::vector<ToolResult::Member> members{{"reopened", ToolValue::id(show.id)},
                                            {"show", ToolValue::id(recorded.show.id)},
                                            {"input", ToolValue::id(recorded.input.id)},
                                            {"commit", ToolValue::text(head)}};
    std::exception_ptr failure;
    try {
        auto staging = store->perform([storyID = show.storyID](StoreSession &session) {
            return currentStage(session, StageSubject::story(storyID));
        });
        const std::optional<Stage> stage = co_await std::move(staging);
        members.push_back({"stage", ToolValue::text(stageWordOrDone(stage))});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logAfterWrite(*engine, tool, failure);
    co_return ToolResult(members);
}

} // namespace quorl
