#include "app/conversations/history_rewriting.h"

#include "app/agents/claude_bridge_requests.h"
#include "app/agents/codex_requests.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/subscription_policy.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/rpc/rpc_request_error.h"

#include <QPointer>

#include <algorithm>

namespace quorl {
namespace {

constexpr const char *olderFormat = "This Codex conversation uses an older history format. Its provider does not "
                                    "support rollback; fork it to keep a separate continuation.";
constexpr const char *changed =
    "The saved conversation changed or is still working. Reload it and choose the message again.";
constexpr const char *changedWhileResuming =
    "The conversation changed while resuming. Reload it and choose the message again.";
constexpr const char *markerNotSaved = "The history recovery marker could not be saved. No rollback was requested.";
constexpr const char *unconfirmed =
    "Rollback could not be confirmed. Reload saved history before sending or changing it again.";
constexpr const char *noSession = "This conversation has no saved session yet.";

std::string sessionOf(const ConversationRuntime &runtime)
{
    if (!runtime.record().sessionID)
        throw QuorlError(noSession);
    return *runtime.record().sessionID;
}

bool paged(const CodexHistory &history)
{
    return history.thread["historyMode"].string() == "paginated";
}

// The ids of the chosen turn and every later one, when the fresh reading
// is still the history the choice was made on and nothing works on it;
// none otherwise.
std::optional<std::vector<std::string>> removedTurns(const CodexHistory &fresh, const CodexHistory &chosenFrom,
                                                     const ConversationRuntime &runtime,
                                                     const TranscriptCheckpoint &chosen, const std::string &thread,
                                                     const std::function<bool()> &stillChosen)
{
    const auto &shown = runtime.pendingEntries();
    const bool stillShown = stillChosen ? stillChosen()
                                        : std::any_of(shown.begin(), shown.end(), [&chosen](const TranscriptEntry &entry) {
                                              return entry.checkpoint == chosen;
                                          });
    if (fresh.thread["id"].string() != thread || !paged(fresh) || !fresh.settled() || fresh.turns != chosenFrom.turns
        || runtime.busy() || !runtime.approvals().empty() || !stillShown)
        return std::nullopt;
    const std::vector<std::string> ids = fresh.turnIDs();
    const auto position = std::find(ids.begin(), ids.end(), chosen.through);
    if (position == ids.end())
        return std::nullopt;
    return std::vector<std::string>(position, ids.end());
}

} // namespace

QCoro::Task<std::string> HistoryRewriting::fork(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                std::optional<std::string> through,
                                                std::function<void()> beforeRequest)
{
    const Conversation record = runtime->record();
    const std::string session = sessionOf(*runtime);
    // The connections outlive every model; only they are used after the
    // first wait.
    RPCConnection &connection = model.connection(record.provider);
    co_await model.connect(record.provider);
    if (record.provider == Provider::claude) {
        if (beforeRequest)
            beforeRequest();
        const JSONValue reply = co_await sendRequest(
            connection, ClaudeBridgeRequests::sessionFork(record.id, session, record.project,
                                                          ClaudeBridgeRequests::forkTitle(record.title), through));
        co_return ClaudeBridgeRequests::forkedSession(reply, session);
    }
    SubscriptionPolicy::requireCodex(co_await sendRequest(connection, CodexRequests::accountRead()));
    if (beforeRequest)
        beforeRequest();
    const ConversationPermissions::CodexPolicy policy(runtime->permissionMode(), record.project);
    const JSONValue reply =
        co_await sendRequest(connection, CodexRequests::threadFork(session, record.project, policy, through));
    co_return CodexRequests::forkedThread(reply, session);
}

QCoro::Task<std::string> HistoryRewriting::rollback(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                    std::string upToMessageID)
{
    const Conversation record = runtime->record();
    const std::string session = sessionOf(*runtime);
    RPCConnection &claude = model.claude();
    co_await model.connect(Provider::claude);
    const JSONValue reply = co_await sendRequest(
        claude,
        ClaudeBridgeRequests::sessionRollback(record.id, session, record.project, upToMessageID, record.title));
    co_return ClaudeBridgeRequests::rolledBackSession(reply, session);
}

QCoro::Task<void> HistoryRewriting::revert(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                           TranscriptCheckpoint chosen, std::function<bool()> stillChosen)
{
    const Conversation record = runtime->record();
    if (!record.sessionID || !runtime->codexHistory || !paged(*runtime->codexHistory)
        || chosen.unit != TranscriptCheckpoint::Unit::turn)
        throw QuorlError(olderFormat);
    const std::string thread = *record.sessionID;
    const CodexHistory chosenFrom = *runtime->codexHistory;
    QPointer<AppModel> self(&model);
    RPCConnection &codex = model.codex();
    co_await model.connect(Provider::codex);
    SubscriptionPolicy::requireCodex(co_await sendRequest(codex, CodexRequests::accountRead()));
    CodexHistory fresh = co_await CodexHistory::read(codex, thread);
    auto removed = removedTurns(fresh, chosenFrom, *runtime, chosen, thread, stillChosen);
    if (!removed)
        throw QuorlError(changed);
    if (fresh.thread["status"]["type"].string() == "notLoaded") {
        const ConversationPermissions::CodexPolicy policy(runtime->permissionMode(), record.project);
        const JSONValue resumed = co_await sendRequest(
            codex, CodexRequests::resumeForRevert(thread, record.project, policy, runtime->model()));
        CodexRequests::confirmResumed(resumed, thread);
        fresh = co_await CodexHistory::read(codex, thread);
        if (!removedTurns(fresh, chosenFrom, *runtime, chosen, thread, stillChosen))
            throw QuorlError(changedWhileResuming);
    }
    if (!self)
        co_return;

    runtime->setHistoryReloadRequired(true);
    if (!self->flushLocalState(*runtime)) {
        runtime->setHistoryReloadRequired(false);
        throw QuorlError(markerNotSaved);
    }
    // A load still in flight must not show the turns about to go, and late
    // notices about them must not bring them back.
    ++runtime->historyRevision;
    std::vector<std::string> retired;
    for (const std::string &turn : *removed)
        if (runtime->retiredCodexTurnIDs.insert(turn).second)
            retired.push_back(turn);

    try {
        CodexRequests::confirmReverted(co_await sendRequest(codex, CodexRequests::threadRevert(thread, chosen.through)),
                                       thread);
    } catch (const RPCRequestError &) {
        for (const std::string &turn : retired)
            runtime->retiredCodexTurnIDs.erase(turn);
        runtime->setHistoryReloadRequired(false);
        throw;
    } catch (...) {
        runtime->replace({});
        runtime->codexHistory.reset();
        runtime->setHistoryIssue(std::string(unconfirmed));
        throw;
    }
}

} // namespace quorl
