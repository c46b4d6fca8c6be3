#include "registry/views/registry_account_tasks.h"

#include "registry/registry_account.h"
#include "registry/registry_browser_login.h"

namespace quorl {

QCoro::Task<void> registryViewSignIn(QPointer<RegistryAccount> account)
{
    if (!account)
        co_return;
    auto signing = account->signIn();
    co_await std::move(signing);
}

QCoro::Task<void> registryViewRestore(QPointer<RegistryAccount> account)
{
    if (!account)
        co_return;
    auto restoring = account->restore();
    co_await std::move(restoring);
}

void registryViewCancelSignIn(RegistryAccount *account)
{
    if (RegistryBrowserLogin *login = account ? account->login() : nullptr)
        login->cancel();
}

} // namespace quorl
