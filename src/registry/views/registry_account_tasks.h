#pragma once

#include <QPointer>

#include <QCoro/QCoroTask>

namespace quorl {

class RegistryAccount;

// What every account view starts: a sign-in that outlives the view, and the
// one restore of the saved sign-in when the view appears.
QCoro::Task<void> registryViewSignIn(QPointer<RegistryAccount> account);
QCoro::Task<void> registryViewRestore(QPointer<RegistryAccount> account);
// Cancels the browser sign-in when one waits; nothing otherwise.
void registryViewCancelSignIn(RegistryAccount *account);

} // namespace quorl
