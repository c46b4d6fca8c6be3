#include "app/conversations/conversation_refresh.h"

#include "app/agents/account_refresh.h"
#include "app/agents/agent_model_list.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_bridge_requests.h"
#include "app/agents/claude_sign_in.h"
#include "app/agents/codex_requests.h"
#include "app/conversations/context_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/history_loading.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/subscription_policy.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <QPointer>

namespace quorl {
namespace {

void storeModels(ConversationRuntime &runtime, AgentModelList list)
{
    runtime.setModels(std::move(list.models));
    runtime.setModelEfforts(std::move(list.modelEfforts));
}

std::optional<std::string> configDir(AppModel &model, const ConversationRuntime &runtime)
{
    if (const auto folder = model.claudeConfigDirectory(runtime))
        return folder->string();
    return std::nullopt;
}

void storeClaudeAccount(AppModel &model, ConversationRuntime &runtime, const JSONValue &reply)
{
    storeModels(runtime, AgentModelList::fromClaudeAccount(reply));
    runtime.setCommands(claudeCommands(reply));
    model.rememberClaudeModels(reply["models"].array());
    const ClaudeAccountSlot slot = model.shared().claudeAccounts().slot(runtime.id());
    if (slot.isPrimary()) {
        model.rememberClaudeAccount(reply);
    } else if (auto account = AccountRefresh::slotAccount(reply)) {
        auto accounts = model.shared().claudeSlotAccounts();
        accounts[slot.id] = std::move(*account);
        model.shared().setClaudeSlotAccounts(std::move(accounts));
    }
}

// Records which account failed, so the account views show it too.
void claudeFailed(AppModel &model, ConversationRuntime &runtime, std::exception_ptr failure)
{
    const ClaudeAccountSlot slot = model.shared().claudeAccounts().slot(runtime.id());
    const ClaudeSignIn signIn = model.claudeSignIn(slot);
    if (slot.isPrimary()) {
        const ClaudeSignIn tool =
            ClaudeSignIn::read(ClaudeSignIn::file(model.services().environment, model.services().home));
        model.shared().setClaudeAccount(ClaudeAccountState::failed(failure, AccountRefresh::cliHasLogin(tool)));
    } else {
        auto accounts = model.shared().claudeSlotAccounts();
        accounts[slot.id] = ClaudeAccountState::failed(failure, AccountRefresh::cliHasLogin(signIn));
        model.shared().setClaudeSlotAccounts(std::move(accounts));
    }
    runtime.setError(AccountRefresh::claudeFailure(signIn.email, slot.id, errorDescription(failure)));
}

QCoro::Task<bool> folderIsGone(std::string folder)
{
    const auto gone = std::make_shared<bool>(false);
    auto looking = runInBackground([folder = std::move(folder), gone] {
        std::error_code unreadable;
        *gone = std::filesystem::status(folder, unreadable).type() == std::filesystem::file_type::not_found;
    });
    co_await std::move(looking);
    co_return *gone;
}

// A conversation whose folder was removed with its environment shows its
// saved history and says why; the agent, its account check and its context
// would all start in the folder, so none of them is asked.
QCoro::Task<void> openAsHistory(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool explicitReload)
{
    QPointer<AppModel> self(&model);
    const std::string folder = runtime->record().project;
    std::optional<std::string> closed;
    if (const std::shared_ptr<EngineHooks> engine = model.engine()) {
        try {
            closed = co_await engine->closedEnvironment(folder);
        } catch (...) {
            // Without the record's word the folder's absence is said alone.
        }
    }
    if (!self)
        co_return;
    runtime->setNotice((closed ? *closed + " " : std::string()) + "Its folder " + folder
                       + " no longer exists, so this conversation shows its history and starts nothing there.");
    if (!runtime->record().sessionID)
        co_return;
    try {
        co_await self->connect(runtime->record().provider);
        if (self)
            co_await loadHistory(*self, runtime, explicitReload);
    } catch (...) {
        // The load words its own failure into the history issue.
    }
}

} // namespace

QCoro::Task<void> refreshConversation(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                      bool explicitReload)
{
    if (runtime->busy() || runtime->forking())
        co_return;
    runtime->setLoadingHistory(runtime->record().sessionID.has_value());
    QPointer<AppModel> self(&model);
    const bool gone = co_await folderIsGone(runtime->record().project);
    // The model may have closed with its window while the folder was looked
    // at; nothing of it is touched then.
    if (!self || gone) {
        if (self)
            co_await openAsHistory(*self, runtime, explicitReload);
        runtime->setLoadingHistory(false);
        co_return;
    }
    const Provider provider = runtime->record().provider;
    std::exception_ptr failure;
    // The connections outlive every model; the model itself is checked after
    // each wait.
    RPCConnection &connection = model.connection(provider);
    try {
        co_await model.connect(provider);
        if (self && provider == Provider::claude) {
            const JSONValue reply = co_await sendRequest(
                connection, ClaudeBridgeRequests::accountRead(runtime->record().project, configDir(*self, *runtime)));
            if (self)
                storeClaudeAccount(*self, *runtime, reply);
        } else if (self) {
            SubscriptionPolicy::requireCodex(co_await sendRequest(connection, CodexRequests::accountRead()));
            storeModels(*runtime,
                        AgentModelList::fromCodexModels(co_await sendRequest(connection, CodexRequests::modelList())));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        runtime->setLoadingHistory(false);
        co_return;
    }
    if (failure) {
        runtime->setConnection(AccountRefresh::needsAttention);
        runtime->setError(errorDescription(failure));
        if (provider == Provider::claude)
            claudeFailed(*self, *runtime, failure);
        runtime->setLoadingHistory(false);
        co_return;
    }
    runtime->setConnection(AccountRefresh::connected);
    runtime->setError(std::nullopt);
    if (runtime->record().sessionID) {
        try {
            co_await loadHistory(*self, runtime, explicitReload);
        } catch (...) {
            // The load words its own failure into the history issue.
        }
        if (self)
            co_await refreshContext(*self, runtime);
    }
    runtime->setLoadingHistory(false);
}

} // namespace quorl
