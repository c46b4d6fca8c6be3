#include "app/agents/claude_notifications.h"

#include "app/agents/account_refresh.h"
#include "app/agents/agent_follow_ups.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_refusal.h"
#include "app/agents/claude_sign_in.h"
#include "app/agents/message_dispatch.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_recency.h"
#include "conversations/conversation_time.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/usage/prompt_cache_note.h"
#include "conversations/usage/token_usage.h"
#include "core/quorl_error.h"
#include "core/time/interface_locale.h"
#include "core/time/internet_date.h"
#include "core/time/unix_seconds.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace quorl {
namespace {

using State = OutgoingMessage::State;

void removeActiveCommand(ConversationRuntime &runtime, const std::string &id)
{
    auto commands = runtime.activeCommands();
    if (commands.erase(id))
        runtime.setActiveCommands(std::move(commands));
}

void approvalRequested(ConversationRuntime &runtime, const JSONValue &params)
{
    if (runtime.hasApproval(params["id"]))
        return;
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = params["id"];
    approval.title = params["tool"].string().value_or("Tool approval");
    approval.detail = params["input"];
    approval.questions = params["input"]["questions"].array();
    approval.suggestions = params["suggestions"].array();
    auto approvals = runtime.approvals();
    approvals.push_back(std::move(approval));
    runtime.setApprovals(std::move(approvals));
}

// The spend goes to the engine of the project the conversation works for,
// which keeps that project's stretches.
void usageReported(AppModel &model, const ConversationRuntime &runtime, const JSONValue &params)
{
    const auto tokens = tokenCountFromNotice(params);
    if (!tokens)
        return;
    const Conversation &record = runtime.record();
    AppModel *owner = model.session(std::filesystem::path(record.workflowProject.value_or(record.project)));
    if (const std::shared_ptr<EngineHooks> engine = owner ? owner->engine() : nullptr)
        engine->recordTokens(*tokens, runtime.id(), model.services().clock.now());
}

void stateReported(AppModel &model, ConversationRuntime &runtime, const JSONValue &params)
{
    const bool wasWorking = runtime.claudeActivity().working();
    runtime.setClaudeActivity(ClaudeActivity::fromReport(params));
    if (!runtime.claudeActivity().foreground())
        runtime.setActiveCommands({});
    if (runtime.claudeActivity().working())
        runtime.setInterrupted(false);
    if (!wasWorking || runtime.claudeActivity().working())
        return;
    if (runtime.cancelRequested)
        runtime.setNotice("Current work stopped.");
    reloadHistoryLater(model, runtime, false);
}

// The sentence a failure shows with the agent program's own reason, and how
// to sign in when that reason asks for it.
std::string withReason(std::string sentence, const std::optional<std::string> &reason)
{
    if (reason && !reason->empty()) {
        if (!sentence.empty() && sentence.back() == '.')
            sentence.pop_back();
        sentence += ": “" + *reason + "”.";
    }
    if (!ClaudeAccountState::asksToSignIn(reason.value_or(sentence)))
        return sentence;
    if (!sentence.empty() && sentence.back() != '.' && sentence.back() != '!' && sentence.back() != '?')
        sentence += '.';
    return sentence + " " + ClaudeSignIn::signInAndResendSentence;
}

void sessionEnded(AppModel &model, ConversationRuntime &runtime, const JSONValue &params)
{
    runtime.setClaudeActivity({});
    runtime.setActiveCommands({});
    runtime.setApprovals({});
    if (params["unfinished"].kind() == JSONValue::Kind::boolean && params["unfinished"].boolean()) {
        runtime.setInterrupted(true);
        const auto reason = params["reason"].string();
        std::string error = withReason("Claude disconnected with unfinished work.", reason);
        if (!reason || !ClaudeAccountState::asksToSignIn(*reason))
            error += " Delivery may be unconfirmed.";
        runtime.setError(error);
        model.markCutShort(runtime.id(), CutShortMark::Reason::error,
                           reason ? "Claude disconnected with unfinished work: " + *reason
                                  : "Claude disconnected with unfinished work",
                           model.services().clock.now());
        model.log().record("Session ended with unfinished work (" + runtime.record().title + ")"
                               + (reason ? ": " + *reason : ""),
                           LogCategory::app);
        for (const OutgoingMessage &message : std::vector<OutgoingMessage>(runtime.outgoing()))
            if (message.state == State::sending || message.state == State::accepted)
                runtime.delivery(message.id, State::unknown);
    }
    if (runtime.cancelRequested)
        runtime.setNotice("Stopped. Send a message to continue this conversation.");
    reloadHistoryLater(model, runtime, false);
}

// The bridge gives whole seconds since 1970; a number no Date can hold
// names no time of reset.
std::optional<Date> resetDate(const JSONValue &resetsAt)
{
    const auto seconds = resetsAt.integer();
    if (!seconds)
        return std::nullopt;
    return dateFromUnixSeconds(static_cast<double>(*seconds));
}

// The agent reports its rate limits whenever they change, also one that
// only slows requests for a moment, which it calls "not your usage limit"
// in the turn's error. The subscription's usage limit is the rejection that
// names its window or the time it resets; only that holds the account.
bool reportsUsageLimit(const JSONValue &info)
{
    return info["status"].string() == "rejected"
           && (info["resetsAt"].integer().has_value() || info["rateLimitType"].string().has_value());
}

void usageLimitReached(AppModel &model, ConversationRuntime &runtime, const JSONValue &info)
{
    const std::optional<Date> resetsAt = resetDate(info["resetsAt"]);
    const std::string reset =
        resetsAt ? " Resets " + abbreviatedDateTime(*resetsAt, interfaceLocale(), QTimeZone::systemTimeZone()) + "." : "";
    runtime.setError("Claude’s subscription usage limit was reached." + reset + " No API fallback has been requested.");
    const Date now = model.services().clock.now();
    std::optional<std::string> message;
    if (!reset.empty())
        message = QString::fromStdString(reset).trimmed().toStdString();
    model.markCutShort(runtime.id(), CutShortMark::Reason::limit, message, now);
    model.usageLimitHit(runtime, resetsAt, now);
}

void failedResult(AppModel &model, ConversationRuntime &runtime, const JSONValue &event)
{
    std::string error;
    if (const auto result = event["result"].string()) {
        error = *result;
    } else {
        const auto parts = stringElements(event["errors"]);
        for (std::size_t index = 0; index < parts.size(); ++index)
            error += (index ? "\n" : "") + parts[index];
    }
    if (runtime.accountRefusal) {
        error = AccountRefresh::accountFailure(*runtime.accountRefusal, error);
        runtime.accountRefusal.reset();
    }
    if (ClaudeAccountState::asksToSignIn(error))
        error = withReason(std::move(error), std::nullopt);
    runtime.setError(error);
    const auto &marks = model.shared().cutShort();
    const auto mark = marks.find(runtime.id());
    const bool limited = mark != marks.end()
                         && (mark->second.reason == CutShortMark::Reason::limit
                             || mark->second.reason == CutShortMark::Reason::limitSwitched);
    if (!limited)
        model.markCutShort(runtime.id(), CutShortMark::Reason::error, error, model.services().clock.now());
}

// The note is judged against the cache as it was before this event, and
// only then does the event move the cache on.
void followPromptCache(ConversationRuntime &runtime, const JSONValue &event, Date now)
{
    if (auto note = PromptCacheNote::note(event, runtime.promptCache(), now))
        runtime.put(*note);
    if (auto cache = PromptCacheState::observing(event, runtime.promptCache(), now))
        runtime.setPromptCache(std::move(cache));
}

// Any boundary settles, also one the agent made on its own; a compaction
// command that ended without one settles as not landed. After a boundary
// the command's id is gone, so its completion settles nothing twice.
void followCompaction(AppModel &model, ConversationRuntime &runtime, const JSONValue &event, Date now)
{
    const auto type = event["type"].string();
    if (type == "system" && event["subtype"].string() == "compact_boundary")
        model.compactionSettled(runtime, true, ConversationRecency::timestamp(event["timestamp"]).value_or(now));
    const auto state = event["state"].string();
    const bool ofCompaction =
        runtime.compactionMessageID && event["command_uuid"].string() == runtime.compactionMessageID;
    if (type == "command_lifecycle" && ofCompaction && (state == "completed" || state == "cancelled"))
        model.compactionSettled(runtime, false, now);
}

void sessionEvent(AppModel &model, ConversationRuntime &runtime, const JSONValue &event)
{
    const auto type = event["type"].string();
    const bool topLevel = isTopLevelClaudeEvent(event);
    followPromptCache(runtime, event, model.services().clock.now());
    followCompaction(model, runtime, event, model.services().clock.now());
    const TranscriptEntries built = ClaudeTranscript::entries(event);
    const bool changed = std::any_of(built.begin(), built.end(),
                                     [&](const TranscriptEntry &entry) { return runtime.isNewOrChanged(entry); });
    if (changed || type == "result") {
        const auto stamped = parseInternetDate(event["timestamp"].string().value_or(""));
        model.noteActivity(runtime, stamped.value_or(model.services().clock.now()), type == "result");
    }

    if (type == "tool_progress" && event["tool_name"].string() == "Bash" && topLevel && event["task_id"].isNull()
        && runtime.claudeActivity().foreground())
        if (const auto id = event["tool_use_id"].string()) {
            auto commands = runtime.activeCommands();
            commands.insert(*id);
            runtime.setActiveCommands(std::move(commands));
        }
    if (type == "user" && topLevel)
        for (const JSONValue &block : event["message"]["content"].array())
            if (block["type"].string() == "tool_result")
                if (const auto id = block["tool_use_id"].string())
                    removeActiveCommand(runtime, *id);
    if (type == "result")
        runtime.setActiveCommands({});
    if (type == "assistant" && topLevel)
        if (const auto code = event["error"].string();
            code && std::find(ClaudeRefusal::accountCodes.begin(), ClaudeRefusal::accountCodes.end(), *code)
                        != ClaudeRefusal::accountCodes.end()) {
            const auto parts = textParts(event["message"]["content"]);
            std::string text;
            for (std::size_t index = 0; index < parts.size(); ++index)
                text += (index ? "\n" : "") + parts[index];
            model.recordClaudeRefusal(runtime, *code, text);
        }
    const bool failed = event["is_error"].kind() == JSONValue::Kind::boolean && event["is_error"].boolean();
    if (type == "result" && !failed) {
        runtime.accountRefusal.reset();
        model.clearClaudeRefusal(runtime);
        model.usageLimitLifted(runtime, model.services().clock.now());
        runtime.replyCompleted(event["uuid"].string() ? std::optional<std::string>("claude:" + *event["uuid"].string())
                                                      : std::nullopt);
        refreshContextLater(model, runtime);
    }
    if (topLevel)
        if (const auto session = event["session_id"].string(); session && session != runtime.record().sessionID) {
            Conversation record = runtime.record();
            record.sessionID = *session;
            runtime.setRecord(std::move(record));
            try {
                model.persist(runtime);
            } catch (...) {
                runtime.setError(errorDescription(std::current_exception()));
                if (const auto shared = model.runtime(runtime.id()))
                    model.cancel(shared);
            }
        }
    if (type == "command_lifecycle")
        if (const auto id = event["command_uuid"].string()) {
            const auto state = event["state"].string();
            if (state == "started")
                runtime.delivery(*id, State::consumed);
            else if (state == "completed")
                runtime.delivery(*id, State::completed);
            else if (state == "cancelled")
                runtime.delivery(*id, State::cancelled);
        }
    if (type == "system" && event["subtype"].string() == "commands_changed")
        runtime.setCommands(event["commands"].array());
    if (type == "rate_limit_event" && reportsUsageLimit(event["rate_limit_info"]))
        usageLimitReached(model, runtime, event["rate_limit_info"]);

    if (type != "assistant" && type != "user" && type != "system") {
        if (type == "stream_event" && topLevel) {
            // Each request of the model streams its answer from the start:
            // one the agent retried after a cut begins its words again.
            if (event["event"]["type"].string() == "message_start")
                runtime.drop({ConversationRuntime::streamingEntryID});
            if (const auto text = event["event"]["delta"]["text"].string())
                runtime.appendStreamingText(*text);
            return;
        }
        if (type == "result" && failed) {
            if (runtime.compactionPending)
                model.compactionSettled(runtime, false, model.services().clock.now());
            // The agent ends a turn the person stopped as one that failed
            // while it ran, with a diagnostic of its own for the words
            // ("[ede_diagnostic] result_type=user …"); that is the stop
            // asked for, which the notice confirms, not a failure to show.
            if (!(runtime.cancelRequested && event["subtype"].string() == "error_during_execution"))
                failedResult(model, runtime, event);
        }
        return;
    }
    runtime.putBridgeEvent(event, built);
    const bool carriesUsage =
        std::any_of(built.begin(), built.end(), [](const TranscriptEntry &entry) { return entry.usage.has_value(); });
    if (carriesUsage)
        for (const TranscriptEntry &settled : ClaudeTranscript::settleCompactions(runtime.pendingEntries()))
            runtime.put(settled);
}

} // namespace

bool isTopLevelClaudeEvent(const JSONValue &event)
{
    return event["parent_tool_use_id"].isNull();
}

void handleClaudeMessage(AppModel &model, const JSONValue &message)
{
    const JSONValue &params = message["params"];
    const auto runtime = runtimeForClaudeNotification(model.conversations(), params);
    if (!runtime)
        return;
    const auto method = message["method"].string();
    if (method == "approval/request") {
        approvalRequested(*runtime, params);
    } else if (method == "approval/resolved") {
        runtime->resolveApprovals(params["id"]);
    } else if (method == "session/usage") {
        usageReported(model, *runtime, params);
    } else if (method == "session/state") {
        stateReported(model, *runtime, params);
    } else if (method == "session/error") {
        const auto reason = params["reason"].string();
        const std::string said = params["message"].string().value_or("");
        runtime->setError(reason || ClaudeAccountState::asksToSignIn(said) ? withReason(said, reason)
                                                                           : params["message"].string());
        model.log().record("Session error (" + runtime->record().title + "): " + said + (reason ? ": " + *reason : ""),
                           LogCategory::app);
    } else if (method == "session/ended") {
        sessionEnded(model, *runtime, params);
    } else if (method == "session/event") {
        sessionEvent(model, *runtime, params["event"]);
    }
    settleLateDeliveries(model, *runtime);
    model.refreshActivityHold();
}

} // namespace quorl
