#include "app/agents/codex_notifications.h"

#include "app/agents/agent_answers.h"
#include "app/agents/agent_follow_ups.h"
#include "app/agents/codex_questions.h"
#include "app/agents/codex_requests.h"
#include "app/agents/message_dispatch.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/transcript/codex_transcript.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <algorithm>

namespace quorl {
namespace {

using State = OutgoingMessage::State;

std::optional<std::string> turnOf(const JSONValue &params)
{
    if (const auto turn = params["turnId"].string())
        return turn;
    return params["turn"]["id"].string();
}

// Most messages name their thread as "threadId"; "thread/started" carries
// the thread itself.
std::optional<std::string> threadOf(const JSONValue &params)
{
    if (auto thread = params["threadId"].string())
        return thread;
    return params["thread"]["id"].string();
}

bool isCurrent(const ConversationRuntime &runtime, const JSONValue &params)
{
    return params["turnId"].string() == runtime.turnID();
}

bool isStale(const ConversationRuntime &runtime, const JSONValue &params)
{
    const auto turn = params["turnId"].string();
    return !turn || runtime.completedTurnIDs.contains(*turn) || (runtime.turnID() && runtime.turnID() != turn);
}

void addApproval(ConversationRuntime &runtime, Approval approval)
{
    auto approvals = runtime.approvals();
    approvals.push_back(std::move(approval));
    runtime.setApprovals(std::move(approvals));
}

// Codex numbers its requests for the whole connection, and an answer names
// only the number: a second request under a number that another
// conversation's request still waits on cannot be answered apart from it.
bool waitsElsewhere(const AppModel &model, const ConversationRuntime &runtime, const JSONValue &id)
{
    return std::any_of(model.conversations().begin(), model.conversations().end(), [&](const auto &other) {
        return other.get() != &runtime && other->record().provider == Provider::codex && other->hasApproval(id);
    });
}

void serverRequest(AppModel &model, ConversationRuntime &runtime, const std::string &method, const JSONValue &message)
{
    const JSONValue &id = message["id"];
    const JSONValue &params = message["params"];
    if (runtime.closedCodexRequestIDs.contains(id.formatted()) || runtime.hasApproval(id))
        return;
    if (waitsElsewhere(model, runtime, id)) {
        model.log().record("Codex request " + id.formatted() + " (" + method
                               + ") came while another conversation's request waits under the same id.",
                           LogCategory::app);
        runtime.setNotice("Codex sent a request under the identity of one that another conversation still waits "
                          "on, so it cannot be answered here. Stop the current work and send your message again.");
        return;
    }
    if (const auto turn = params["turnId"].string(); turn && runtime.completedTurnIDs.contains(*turn)) {
        rejectUnknown(model, message);
        return;
    }
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = id;
    approval.detail = params;
    if (method == "item/commandExecution/requestApproval" || method == "item/fileChange/requestApproval") {
        approval.title = method.find("fileChange") != std::string::npos ? "Approve file changes" : "Approve command";
        addApproval(runtime, std::move(approval));
        return;
    }
    if (method != "item/tool/requestUserInput") {
        rejectUnknown(model, message);
        return;
    }
    try {
        approval.codexQuestions = CodexQuestions::fromRequest(params);
    } catch (...) {
        const std::string reason = errorDescription(std::current_exception());
        try {
            model.codex().write(CodexRequests::invalidParams(id, reason));
        } catch (...) {
            // Codex sees no answer; the notice below still tells the person.
        }
        runtime.setNotice("A Codex question could not be displayed: " + reason);
        return;
    }
    approval.title = "Codex question";
    approval.questions = params["questions"].array();
    addApproval(runtime, std::move(approval));
}

void turnStarted(AppModel &model, ConversationRuntime &runtime, const JSONValue &params)
{
    const auto turn = params["turn"]["id"].string();
    if (!turn || runtime.completedTurnIDs.contains(*turn))
        return;
    if (runtime.turnID() != turn)
        runtime.setActiveCommands({});
    runtime.setTurnID(turn);
    runtime.latestCodexTurnID = turn;
    runtime.setInterrupted(false);
    runtime.setCodexRetry(std::nullopt);
    model.noteActivity(runtime, model.services().clock.now(), false);
}

void itemChanged(AppModel &model, ConversationRuntime &runtime, const std::string &method, const JSONValue &params)
{
    if (isCurrent(runtime, params))
        runtime.setCodexRetry(std::nullopt);
    const JSONValue &item = params["item"];
    const auto itemID = item["id"].string();
    if (item["type"].string() == "commandExecution" && itemID && runtime.turnID()
        && params["turnId"].string() == runtime.turnID()) {
        auto commands = runtime.activeCommands();
        if (method == "item/started" && item["status"].string() == "inProgress")
            commands.insert(*itemID);
        else if (method == "item/completed")
            commands.erase(*itemID);
        if (commands != runtime.activeCommands())
            runtime.setActiveCommands(std::move(commands));
    }
    if (itemID && method == "item/completed")
        runtime.streamingCodexItems.erase(*itemID);
    else if (itemID && (item["type"].string() == "agentMessage" || item["type"].string() == "plan"))
        runtime.streamingCodexItems.insert(*itemID);
    const auto entry = CodexTranscript::entry(item, model.attachmentsDirectory());
    if (!entry)
        return;
    const bool changed = runtime.isNewOrChanged(*entry);
    if (item["type"].string() == "userMessage")
        runtime.delivery(entry->id, State::consumed);
    runtime.put(*entry);
    if (changed)
        model.noteActivity(runtime, model.services().clock.now(), false);
}

// The error line is the conversation's latest news and goes when the
// conversation is read again; the failure stays on the list of work cut
// short until the next message is sent.
void turnFailed(AppModel &model, ConversationRuntime &runtime, const std::string &error)
{
    runtime.setError(error);
    model.markCutShort(runtime.id(), CutShortMark::Reason::error, error, model.services().clock.now());
}

void turnCompleted(AppModel &model, ConversationRuntime &runtime, const JSONValue &params)
{
    const auto reported = params["turn"]["id"].string();
    if (!reported)
        return;
    const std::string turn = *reported;
    const bool completedBefore = !runtime.completedTurnIDs.insert(turn).second;
    closeCodexRequests(runtime, [&](const Approval &approval) { return approval.detail["turnId"].string() == turn; });
    if (runtime.turnID() && *runtime.turnID() != turn)
        return;
    if (!completedBefore)
        model.noteActivity(runtime, model.services().clock.now(), true);
    const std::optional<std::string> none;
    runtime.streamingCodexItems.clear();
    runtime.setTurnID(none);
    runtime.setActiveCommands({});
    runtime.setCodexRetry(none);
    const auto status = params["turn"]["status"].string();
    if (status == "completed")
        runtime.replyCompleted("codex:" + turn);
    else if (status == "interrupted")
        runtime.setNotice("Stopped. Send a message to continue this conversation.");
    else if (status == "failed")
        turnFailed(model, runtime, params["turn"]["error"]["message"].string().value_or("Turn failed."));
    reloadHistoryLater(model, runtime, false);
}

void errorReported(AppModel &model, ConversationRuntime &runtime, const JSONValue &params)
{
    if (isStale(runtime, params))
        return;
    const std::string message = params["error"]["message"].string().value_or("Provider error.");
    const JSONValue &retry = params["willRetry"];
    if (retry.kind() == JSONValue::Kind::boolean && retry.boolean()) {
        // The retried request streams its answer anew, under items of its
        // own: what the failed one streamed is no part of the reply.
        runtime.drop(runtime.streamingCodexItems);
        runtime.streamingCodexItems.clear();
        runtime.setCodexRetry(message);
        return;
    }
    runtime.setCodexRetry(std::nullopt);
    turnFailed(model, runtime, message);
}

void modelRerouted(ConversationRuntime &runtime, const JSONValue &params)
{
    const auto from = params["fromModel"].string();
    const auto to = params["toModel"].string();
    if (!from || !to)
        return;
    std::string text = "Codex changed the model for this turn from " + *from + " to " + *to + ".";
    if (const auto reason = params["reason"].string())
        text += "\n\nReason: " + *reason;
    const auto turn = params["turnId"].string();
    const std::string suffix = turn ? *turn : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    runtime.put("codex-reroute-" + suffix, "Provider notice", text, false, std::nullopt);
}

void notification(AppModel &model, ConversationRuntime &runtime, const std::string &method, const JSONValue &params)
{
    if (method == "thread/reverted") {
        if (runtime.forking())
            return;
        ++runtime.historyRevision;
        runtime.setHistoryReloadRequired(true);
        runtime.replace({});
        runtime.codexHistory.reset();
        runtime.setHistoryIssue("Conversation history changed. Reload saved history before continuing.");
        reloadHistoryLater(model, runtime, true);
    } else if (method == "serverRequest/resolved") {
        const JSONValue &id = params["requestId"];
        if (id.isNull())
            return;
        runtime.closedCodexRequestIDs.insert(id.formatted());
        closeCodexRequests(runtime, [&](const Approval &approval) { return approval.requestID == id; });
    } else if (method == "thread/tokenUsage/updated") {
        if (const auto report = CodexUsageReport::accepted(params, runtime.turnID(), runtime.latestCodexTurnID,
                                                           model.services().clock.now())) {
            runtime.latestCodexTurnID = report->turnID;
            runtime.setCodexUsage(report->usage);
        }
    } else if (method == "turn/plan/updated") {
        if (isStale(runtime, params))
            return;
        if (auto plan = ConversationTask::codexPlan(params["plan"])) {
            runtime.setCodexPlan(std::move(plan));
            runtime.setCodexPlanExplanation(params["explanation"].string());
        }
    } else if (method == "turn/started") {
        turnStarted(model, runtime, params);
    } else if (method == "item/started" || method == "item/completed") {
        itemChanged(model, runtime, method, params);
    } else if (method == "item/agentMessage/delta" || method == "item/plan/delta") {
        if (isCurrent(runtime, params))
            runtime.setCodexRetry(std::nullopt);
        const bool plan = method == "item/plan/delta";
        const std::string id = params["itemId"].string().value_or(plan ? "plan-stream" : "stream");
        runtime.streamingCodexItems.insert(id);
        runtime.put(id, plan ? "Plan" : "Assistant", params["delta"].string().value_or(""), true, std::nullopt);
    } else if (method == "turn/completed") {
        turnCompleted(model, runtime, params);
    } else if (method == "error") {
        errorReported(model, runtime, params);
    } else if (method == "warning") {
        if (const auto text = params["message"].string())
            runtime.put("codex-warning-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                        "Provider warning", *text, false, std::nullopt);
    } else if (method == "model/rerouted") {
        modelRerouted(runtime, params);
    }
}

} // namespace

void handleCodexMessage(AppModel &model, const JSONValue &message)
{
    const JSONValue &params = message["params"];
    const std::string method = message["method"].string().value_or("");
    const bool isRequest = !message["id"].isNull();
    // A message without a thread names no conversation: matching it to a
    // conversation that has no thread yet would apply another thread's
    // work there.
    std::shared_ptr<ConversationRuntime> runtime;
    const std::optional<std::string> thread = threadOf(params);
    if (thread)
        for (const auto &candidate : model.conversations())
            if (candidate->record().provider == Provider::codex && candidate->record().sessionID == thread) {
                runtime = candidate;
                break;
            }
    if (!runtime) {
        if (!thread)
            model.log().record("Codex message without a thread reached no conversation: " + method, LogCategory::app);
        if (isRequest)
            rejectUnknown(model, message);
        model.refreshActivityHold();
        return;
    }
    const auto turn = turnOf(params);
    if (turn && runtime->retiredCodexTurnIDs.contains(*turn)) {
        if (isRequest)
            rejectUnknown(model, message);
    } else if (isRequest) {
        serverRequest(model, *runtime, method, message);
    } else {
        notification(model, *runtime, method, params);
    }
    settleLateDeliveries(model, *runtime);
    model.refreshActivityHold();
}

} // namespace quorl
