#include "app/conversation_refresh.h"

#include "app/account_refresh.h"
#include "app/agent_model_list.h"
#include "app/app_model.h"
#include "app/claude_bridge_requests.h"
#include "app/claude_sign_in.h"
#include "app/codex_requests.h"
#include "app/context_refresh.h"
#include "app/conversation_runtime.h"
#include "app/history_loading.h"
#include "core/quorl_error.h"
#include "core/rpc_connection.h"
#include "core/subscription_policy.h"

#include <QPointer>

namespace quorl {
namespace {

QCoro::Task<JSONValue> send(RPCConnection &connection, AgentRequest request)
{
    co_return co_await connection.request(std::move(request.method), std::move(request.params));
}

void storeModels(ConversationRuntime &runtime, AgentModelList list)
{
    runtime.setModels(std::move(list.models));
    runtime.setModelEfforts(std::move(list.modelEfforts));
}

QCoro::Task<void> readClaude(AppModel &model, ConversationRuntime &runtime)
{
    const auto configDirectory = model.claudeConfigDirectory(runtime);
    std::optional<std::string> configDir;
    if (configDirectory)
        configDir = configDirectory->string();
    const JSONValue reply =
        co_await send(model.claude(), ClaudeBridgeRequests::accountRead(runtime.record().project, configDir));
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

QCoro::Task<void> readCodex(AppModel &model, ConversationRuntime &runtime)
{
    SubscriptionPolicy::requireCodex(co_await send(model.codex(), CodexRequests::accountRead()));
    storeModels(runtime, AgentModelList::fromCodexModels(co_await send(model.codex(), CodexRequests::modelList())));
}

// Records which account failed, so the account views show it too.
void claudeFailed(AppModel &model, ConversationRuntime &runtime, std::exception_ptr failure)
{
    const ClaudeAccountSlot slot = model.shared().claudeAccounts().slot(runtime.id());
    const ClaudeSignIn signIn = model.claudeSignIn(slot);
    if (slot.isPrimary()) {
        const ClaudeSignIn tool = ClaudeSignIn::read(ClaudeSignIn::file(model.services().environment, model.services().home));
        model.shared().setClaudeAccount(ClaudeAccountState::failed(failure, AccountRefresh::cliHasLogin(tool)));
    } else {
        auto accounts = model.shared().claudeSlotAccounts();
        accounts[slot.id] = ClaudeAccountState::failed(failure, AccountRefresh::cliHasLogin(signIn));
        model.shared().setClaudeSlotAccounts(std::move(accounts));
    }
    runtime.setError(AccountRefresh::claudeFailure(signIn.email, slot.id, errorDescription(failure)));
}

} // namespace

QCoro::Task<void> refreshConversation(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                      bool explicitReload)
{
    if (runtime->busy() || runtime->forking())
        co_return;
    const bool hasSession = runtime->record().sessionID.has_value();
    runtime->setLoadingHistory(hasSession);
    const Provider provider = runtime->record().provider;
    QPointer<AppModel> self(&model);
    std::exception_ptr failure;
    try {
        co_await model.connect(provider);
        if (!self)
            co_return;
        if (provider == Provider::claude)
            co_await readClaude(*self, *runtime);
        else
            co_await readCodex(*self, *runtime);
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
