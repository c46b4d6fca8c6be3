#include "lifecycle/engine/tools/completion_tools.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_time.h"
#include "core/quorl_error.h"
#include "core/time/interface_locale.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stage_after_write.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/build_review_operations.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace quorl {
namespace {

std::optional<ToolValue> textValue(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return ToolValue::text(*text);
}

bool completes(const std::vector<StageCompletion> &completions, const Stage &stage)
{
    return std::any_of(completions.begin(), completions.end(),
                       [&](const StageCompletion &completion) { return completion.stage == stage; });
}

// " until " and when the limit holding the conversation resets, in the
// person's locale; empty when that is not known.
std::string untilPart(AppModel *model, const ConversationRuntime &runtime)
{
    if (!model)
        return {};
    const CutShortMarks &marks = model->shared().cutShort();
    const auto found = marks.find(runtime.id());
    if (found == marks.end() || !found->second.resumeAt)
        return {};
    return " until " + abbreviatedDateTime(*found->second.resumeAt, interfaceLocale(), QTimeZone::systemTimeZone());
}

} // namespace

QCoro::Task<JSONValue> completeBuild(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const QPointer<AppModel> model = engine->model();
    auto identifying = storyID(engine, caller, tool);
    const QUuid story = co_await std::move(identifying);
    auto completing = store->perform(
        [story, by = caller.id](StoreSession &session) { quorl::completeBuild(session, story, by); });
    co_await std::move(completing);

    // From here the Build completion stands: a review that cannot start is
    // told in the answer, never as the tool's error.
    std::string review;
    std::exception_ptr failure;
    try {
        auto reading = store->perform(
            [story](StoreSession &session) { return completionsOf(session, StageSubject::story(story), false); });
        const std::vector<StageCompletion> completions = co_await std::move(reading);
        if (completes(completions, Stage::story(StoryStage::review))) {
            review = "The review already stands.";
        } else {
            auto starting = engine->startReview(story);
            co_await std::move(starting);
            review = "The pattern checker is reading your diff; its findings come to you as a message.";
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        review = "The review could not start: " + errorDescription(failure);
    auto staging = stageAfterWrite(store, model, StageSubject::story(story), tool);
    const std::optional<std::string> stage = co_await std::move(staging);
    co_return ToolResult(
        {{"story", ToolValue::id(story)}, {"stage", textValue(stage)}, {"review", ToolValue::text(review)}});
}

QCoro::Task<JSONValue> completeReview(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    auto identifying = storyID(engine, caller, tool);
    const QUuid story = co_await std::move(identifying);
    auto answering = writeThenAnswerStage(
        engine->store(), engine->model(), tool, "story", StageSubject::story(story),
        [story, by = caller.id](StoreSession &session) { quorl::completeReview(session, story, by); });
    co_return co_await std::move(answering);
}

QCoro::Task<JSONValue> startRetroCall(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    using Kind = LifecycleEngine::RetroStanding::Kind;
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups records = engine->lookups();
    auto identifying = epicID(engine, caller, tool);
    const QUuid epicID = co_await std::move(identifying);
    auto requiring = records.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    auto reading = store->perform(
        [epicID](StoreSession &session) { return completionsOf(session, StageSubject::epic(epicID), false); });
    const std::vector<StageCompletion> completions = co_await std::move(reading);
    if (!completes(completions, Stage::epic(EpicStage::gate)))
        throw QuorlError("start_retro: \u2018" + epic.title + "\u2019 has no green gate; the retro follows it.");
    auto standing_ = engine->retroStanding(epicID);
    const LifecycleEngine::RetroStanding standing = co_await std::move(standing_);

    bool started = false;
    std::string note;
    switch (standing.kind) {
    case Kind::cardWritten:
        note = "The report card is already written; the epic is finished.";
        break;
    case Kind::atWork:
        note = "The retro is at work on the report card. Nothing to do; Quorl tells you if it stops without one.";
        break;
    case Kind::heldByLimit:
        note = "A usage limit holds the retro" + untilPart(engine->model(), *standing.runtime)
            + "; Quorl resumes it when the limit resets, and a new retro would be held by the same limit. "
              "Nothing to do. If the person asks, say that in a line.";
        break;
    case Kind::quiet:
    case Kind::notRunning: {
        auto restarting = engine->restartRetro(epicID);
        co_await std::move(restarting);
        started = true;
        note = "A retro is writing the report card from the stories' notes and the epic's measurements. You "
               "do not write it.";
        break;
    }
    }
    engine->stretches().reloadSoon();
    co_return ToolResult(
        {{"epic", ToolValue::id(epicID)}, {"started", ToolValue::flag(started)}, {"note", ToolValue::text(note)}});
}

} // namespace quorl
