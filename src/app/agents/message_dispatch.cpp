#include "app/agents/message_dispatch.h"

#include "app/agents/agent_answers.h"
#include "app/agents/claude_bridge_requests.h"
#include "app/agents/codex_requests.h"
#include "app/agents/connection_start.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_permissions.h"
#include "conversations/conversation_standing.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/subscription_policy.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/rpc/rpc_request_error.h"
#include "core/text/user_characters.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <filesystem>

namespace quorl {
namespace {

using State = OutgoingMessage::State;

constexpr const char *stoppedBeforeSending = "Stopped before sending.";
// A title is cut by the characters a person reads, so an emoji or an accented
// letter at its end stays whole.
constexpr qsizetype titleLength = 64;
constexpr qsizetype messageAttachmentLimit = 67'108'864;

// A stop the person pressed while the message waited to go out.
struct StoppedBeforeSending : QuorlError {
    StoppedBeforeSending() : QuorlError(stoppedBeforeSending) {}
};

// What the send task needs of the moment of dispatch.
struct Captured {
    std::shared_ptr<ConnectionStart> previous;
    int stopRevision = 0;
    std::string model;
    std::string effort;
    bool forking = false;
};

void checkStop(const ConversationRuntime &runtime, const Captured &captured)
{
    if (runtime.stopRevision != captured.stopRevision)
        throw StoppedBeforeSending();
}

void checkBeforeSending(const ConversationRuntime &runtime, const std::string &permissionMode,
                        const Captured &captured)
{
    std::error_code error;
    if (!std::filesystem::is_directory(runtime.record().project, error))
        throw QuorlError("The conversation’s project folder is unavailable. Restore the folder before sending.");
    if (captured.forking || runtime.forking())
        throw QuorlError("The conversation is being copied. Restore this message after the fork finishes.");
    if (runtime.historyReloadRequired())
        throw QuorlError("Reload the saved conversation before sending after a history change.");
    if (runtime.needsRecordSave())
        throw QuorlError("Save the conversation’s native record before sending another message.");
    const bool turnRuns = runtime.turnID() || runtime.claudeActivity().working();
    if (turnRuns && runtime.permissionMode() != permissionMode)
        throw QuorlError("The saved permission mode differs from the active conversation. Restore the message and "
                         "review its permissions before sending.");
}

// Whether the draft was given back: never over what the person wrote since.
bool restoreDraft(ConversationRuntime &runtime, const DispatchRequest &request)
{
    if (!request.restoreDraftOnFailure() || !runtime.draft().empty() || !runtime.stagedAttachments().empty())
        return false;
    runtime.setDraft(request.text);
    runtime.setStagedAttachments(request.attachments);
    return true;
}

const OutgoingMessage *outgoingMessage(const ConversationRuntime &runtime, const std::string &id)
{
    for (const OutgoingMessage &message : runtime.outgoing())
        if (message.id == id)
            return &message;
    return nullptr;
}

bool recoverable(const ConversationRuntime &runtime, const std::string &id)
{
    const OutgoingMessage *message = outgoingMessage(runtime, id);
    return message && message->recoverable();
}

// The send holds its conversation only between waits: a send left waiting
// when Quorl quits must not keep the conversation and its transcript.
std::shared_ptr<ConversationRuntime> relock(const std::weak_ptr<ConversationRuntime> &weak)
{
    auto runtime = weak.lock();
    if (!runtime)
        throw QuorlError("The conversation closed before its message was sent.");
    return runtime;
}

AgentRequest claudeTurnStart(AppModel &model, const ConversationRuntime &runtime, const DispatchRequest &request,
                             const Captured &captured)
{
    ClaudeBridgeRequests::Turn turn;
    turn.messageID = request.id;
    turn.text = request.text;
    turn.permissionMode = request.permissionMode;
    turn.model = captured.model;
    turn.effort = captured.effort;
    if (model.project())
        turn.projectRoot = model.project()->string();
    for (const ConversationAttachment &attachment : request.attachments)
        turn.attachmentBlocks.push_back(attachment.claudeBlock());
    if (const auto folder = model.claudeConfigDirectory(runtime))
        turn.configDir = folder->string();
    turn.mcpServers = model.addOnMCPServers();
    // An unreadable skill fails the turn: a role conversation never runs
    // without its standing.
    turn.instructions = ConversationStanding::text(runtime.record());
    return ClaudeBridgeRequests::turnStart(runtime.record(), turn);
}

// The model is the project's session, which closing the project frees
// while a reply is awaited.
QCoro::Task<void> sendCodexTurn(QPointer<AppModel> model, std::weak_ptr<ConversationRuntime> weak,
                                const DispatchRequest &request, const Captured &captured, bool &requested)
{
    // The connections outlive every model.
    RPCConnection &codex = model->codex();
    const AgentRequest account = CodexRequests::accountRead();
    SubscriptionPolicy::requireCodex(co_await codex.request(account.method, account.params));
    std::optional<AgentRequest> steer;
    AgentRequest open;
    std::optional<ConversationPermissions::CodexPolicy> policy;
    const JSONValue input = CodexRequests::turnInput(request.text, request.attachments);
    {
        const auto runtime = relock(weak);
        checkStop(*runtime, captured);
        if (runtime->record().sessionID && runtime->turnID()) {
            steer = CodexRequests::turnSteer(*runtime->record().sessionID, *runtime->turnID(), request.id, input);
        } else {
            policy.emplace(request.permissionMode, runtime->record().project);
            open = CodexRequests::openThread(runtime->record().sessionID, runtime->record().project, *policy,
                                             captured.model);
        }
    }
    if (steer) {
        requested = true;
        co_await codex.request(steer->method, steer->params);
        co_return;
    }
    const JSONValue opened = co_await codex.request(open.method, open.params);
    const std::string thread = CodexRequests::threadIdentity(opened);
    {
        const auto runtime = relock(weak);
        Conversation record = runtime->record();
        record.sessionID = thread;
        runtime->setRecord(std::move(record));
        if (!model)
            throw QuorlError("Quorl closed before the message was sent.");
        model->persist(*runtime);
        checkStop(*runtime, captured);
    }
    const AgentRequest start =
        CodexRequests::turnStart(thread, request.id, input, *policy, captured.model, captured.effort);
    requested = true;
    const JSONValue reply = co_await codex.request(start.method, start.params);
    const auto runtime = weak.lock();
    if (const auto turn = reply["turn"]["id"].string(); turn && runtime) {
        runtime->latestCodexTurnID = *turn;
        if (!runtime->completedTurnIDs.contains(*turn))
            runtime->setTurnID(*turn);
    }
}

// A new conversation takes its title from the first message it delivered.
void titleAfterDelivery(AppModel &model, ConversationRuntime &runtime, const DispatchRequest &request)
{
    if (runtime.record().title != "New conversation")
        return;
    Conversation record = runtime.record();
    if (!request.text.empty())
        record.title = firstCharacters(QString::fromStdString(request.text), titleLength).toStdString();
    else if (!request.attachments.empty())
        record.title = request.attachments.front().name;
    else
        record.title = "Conversation";
    runtime.setRecord(std::move(record));
    model.persist(runtime);
}

// Whether a stop came while the message went out, so that the work it
// started is interrupted.
bool afterAcceptance(AppModel &model, ConversationRuntime &runtime, const DispatchRequest &request,
                     const Captured &captured)
{
    model.noteActivity(runtime, model.services().clock.now(), false);
    if (const OutgoingMessage *message = outgoingMessage(runtime, request.id);
        message && message->state == State::sending)
        runtime.delivery(request.id, State::accepted);
    titleAfterDelivery(model, runtime, request);
    return runtime.stopRevision != captured.stopRevision;
}

// The agent saves Quorl's own words as the person's message: which ones
// were Quorl's, and under which sender, is kept with the recovery copy, so
// that a history read again after a restart still shows them as Quorl's.
void keepQuorlSender(ConversationRuntime &runtime, const DispatchRequest &request)
{
    const auto sender = request.sender();
    if (!sender)
        return;
    QuorlSenders senders = runtime.quorlSenders();
    if (std::any_of(senders.begin(), senders.end(),
                    [&](const QuorlSender &kept) { return kept.messageID == request.id; }))
        return;
    senders.push_back({request.id, *sender});
    runtime.setQuorlSenders(std::move(senders));
}

// A compaction turn that failed to go out is settled by no event of the
// agent; left pending, it would keep the conversation from ever compacting
// again.
void dropUnsentCompaction(ConversationRuntime &runtime, const DispatchRequest &request)
{
    if (runtime.compactionMessageID == request.id)
        runtime.settleCompaction(std::nullopt);
}

void settleFailure(ConversationRuntime &runtime, const DispatchRequest &request, std::exception_ptr failure,
                   bool requested)
{
    bool answeredWithError = false;
    try {
        std::rethrow_exception(failure);
    } catch (const RPCRequestError &) {
        answeredWithError = true;
    } catch (...) {
    }
    runtime.delivery(request.id, !requested || answeredWithError ? State::rejected : State::unknown);
    std::string error = errorDescription(failure);
    const bool canRecover = recoverable(runtime, request.id);
    const bool unconfirmed = requested && !answeredWithError && canRecover;
    if (unconfirmed)
        error += (error.empty() ? "" : " ")
                 + std::string("Delivery is unconfirmed; check the conversation before sending this message again.");
    runtime.setError(error);
    const bool restored = canRecover && restoreDraft(runtime, request);
    // The agent may still take the message it was sent (a stopped agent
    // that goes on): its answer settles what this failure said.
    if (unconfirmed && outgoingMessage(runtime, request.id)->state == State::unknown)
        runtime.unconfirmedSends.insert_or_assign(request.id, ConversationRuntime::UnconfirmedSend{request, error, restored});
    dropUnsentCompaction(runtime, request);
}

QCoro::Task<void> sendTask(QPointer<AppModel> model, std::weak_ptr<ConversationRuntime> weak, DispatchRequest request,
                           Captured captured, std::shared_ptr<ConnectionStart> done)
{
    if (captured.previous && !captured.previous->finished())
        co_await qCoro(captured.previous.get(), &ConnectionStart::done);
    bool requested = false;
    std::exception_ptr failure;
    try {
        if (!model)
            throw QuorlError("The conversation closed before its message was sent.");
        Provider provider;
        {
            const auto runtime = relock(weak);
            if (!outgoingMessage(*runtime, request.id))
                throw QuorlError("The message was withdrawn before it was sent.");
            checkBeforeSending(*runtime, request.permissionMode, captured);
            provider = runtime->record().provider;
            // A turn the Claude program would refuse, a resume too, is not
            // sent: its refusal tells the person nothing they can act on.
            if (provider == Provider::claude && request.permissionMode == "bypassPermissions"
                && model->services().claudeRefusesFullAccess)
                throw QuorlError(AppModel::claudeFullAccessRefused);
            runtime->setPermissionMode(request.permissionMode);
        }
        co_await model->connect(provider);
        if (!model)
            throw QuorlError("Quorl closed before the message was sent.");
        if (provider == Provider::claude) {
            AgentRequest start;
            {
                const auto runtime = relock(weak);
                checkStop(*runtime, captured);
                start = claudeTurnStart(*model, *runtime, request, captured);
            }
            requested = true;
            co_await model->claude().request(start.method, start.params);
        } else {
            checkStop(*relock(weak), captured);
            co_await sendCodexTurn(model, weak, request, captured, requested);
        }
        if (!model)
            throw QuorlError("Quorl closed before the message was accepted.");
        // The interruption holds the conversation weakly itself.
        std::optional<QCoro::Task<void>> interrupting;
        if (const auto runtime = weak.lock(); runtime && afterAcceptance(*model, *runtime, request, captured))
            interrupting.emplace(interruptWork(*model, *runtime));
        if (interrupting)
            co_await std::move(*interrupting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (const auto runtime = weak.lock()) {
        if (failure)
            settleFailure(*runtime, request, failure, requested);
        auto dispatching = runtime->dispatching();
        dispatching.erase(request.id);
        runtime->setDispatching(std::move(dispatching));
        if (runtime->lastDispatchID == request.id)
            runtime->operation.reset();
    }
    if (model)
        model->refreshActivityHold();
    done->finish(nullptr);
}

} // namespace

std::shared_ptr<ConnectionStart> dispatchMessage(AppModel &model, ConversationRuntime &runtime, DispatchRequest request)
{
    // Once Quorl quits nothing goes out: the agents are being closed, and
    // a send started now would wait on them past the end.
    if (model.shared().terminating) {
        auto refused = std::make_shared<ConnectionStart>();
        refused->finish(nullptr);
        return refused;
    }
    Captured captured{runtime.operation, runtime.stopRevision, runtime.model(), runtime.effort(), runtime.forking()};
    runtime.idleCompaction.cancel();
    const std::string draft = runtime.draft();
    const std::vector<ConversationAttachment> staged = runtime.stagedAttachments();
    runtime.changingLocalState = true;
    runtime.sentAttachments[request.id] = request.attachments;
    auto outgoing = runtime.outgoing();
    outgoing.push_back({request.id, request.text, State::sending, request.sender()});
    runtime.setOutgoing(std::move(outgoing));
    const QuorlSenders senders = runtime.quorlSenders();
    keepQuorlSender(runtime, request);
    if (request.clearDraft()) {
        runtime.setDraft({});
        runtime.setStagedAttachments({});
    }
    if (!model.flushLocalState(runtime)) {
        auto kept = runtime.outgoing();
        std::erase_if(kept, [&](const OutgoingMessage &message) { return message.id == request.id; });
        runtime.setOutgoing(std::move(kept));
        runtime.setQuorlSenders(senders);
        runtime.sentAttachments.erase(request.id);
        if (request.clearDraft()) {
            runtime.setDraft(draft);
            runtime.setStagedAttachments(staged);
        }
        runtime.changingLocalState = false;
        runtime.localStateDirty = true;
        runtime.setError("Message not sent because its recovery copy could not be saved. Your draft is still here.");
        dropUnsentCompaction(runtime, request);
        auto refused = std::make_shared<ConnectionStart>();
        refused->finish(nullptr);
        return refused;
    }
    runtime.changingLocalState = false;
    runtime.setError(std::nullopt);
    runtime.setNotice(std::nullopt);
    runtime.cancelRequested = false;
    auto dispatching = runtime.dispatching();
    dispatching.insert(request.id);
    runtime.setDispatching(std::move(dispatching));
    runtime.lastDispatchID = request.id;
    model.refreshActivityHold();
    model.clearCutShort(runtime.id());
    TranscriptEntry entry;
    entry.id = request.id;
    // Under its author from the first: Quorl's own words never stand as the
    // person's, not even while they are on their way.
    entry.role = OutgoingMessage{request.id, request.text, State::sending, request.sender()}.label();
    entry.text = request.text;
    entry.attachments = request.attachments;
    runtime.put(entry);
    auto done = std::make_shared<ConnectionStart>();
    runtime.operation = done;
    startDetached(sendTask(QPointer<AppModel>(&model), model.runtime(runtime.id()), std::move(request),
                           std::move(captured), done),
                  model.sharedLog());
    return done;
}

void settleLateDeliveries(AppModel &model, ConversationRuntime &runtime)
{
    for (auto pending = runtime.unconfirmedSends.begin(); pending != runtime.unconfirmedSends.end();) {
        const OutgoingMessage *message = outgoingMessage(runtime, pending->first);
        const std::optional<State> state = message ? std::optional(message->state) : std::nullopt;
        if (state == State::unknown) {
            ++pending;
            continue;
        }
        const ConversationRuntime::UnconfirmedSend send = std::move(pending->second);
        pending = runtime.unconfirmedSends.erase(pending);
        if (state != State::consumed && state != State::completed)
            continue;
        if (runtime.error() == send.error)
            runtime.setError(std::nullopt);
        // The draft given back goes as it was given: what the person wrote
        // into it since is theirs.
        if (send.draftRestored && runtime.draft() == send.request.text
            && runtime.stagedAttachments() == send.request.attachments) {
            runtime.setDraft({});
            runtime.setStagedAttachments({});
        }
        try {
            titleAfterDelivery(model, runtime, send.request);
        } catch (...) {
            runtime.setError(errorDescription(std::current_exception()));
        }
    }
}

void sendDraft(AppModel &model, ConversationRuntime &runtime)
{
    if (!runtime.canSubmitDraft() || runtime.needsRecordSave())
        return;
    const std::string text = QString::fromStdString(runtime.draft()).trimmed().toStdString();
    for (const Approval &approval : runtime.approvals())
        if (!approval.questions.empty())
            return;
    qsizetype total = 0;
    for (const ConversationAttachment &attachment : runtime.stagedAttachments())
        total += attachment.data.size();
    if (total > messageAttachmentLimit) {
        runtime.setError("Attachments exceed 64 MB in one message. Remove some files before sending.");
        return;
    }
    // Dispatched first, so the compaction reaches the agent before the
    // person's message does.
    model.compactBeforeSendingIfCold(runtime, model.services().clock.now());
    DispatchRequest request(text, PersonMessage{true, true});
    request.attachments = runtime.stagedAttachments();
    request.permissionMode = runtime.permissionMode();
    request.id = uppercaseUUID(QUuid::createUuid());
    dispatchMessage(model, runtime, std::move(request));
}

} // namespace quorl
