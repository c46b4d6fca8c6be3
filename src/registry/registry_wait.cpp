#include "registry/registry_wait.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace quorl {

void RegistryWait::succeed(std::optional<RegistryTokens> tokens)
{
    if (m_done)
        return;
    m_done = true;
    m_tokens = std::move(tokens);
    Q_EMIT finished();
}

void RegistryWait::fail(std::exception_ptr error)
{
    if (m_done)
        return;
    m_done = true;
    m_error = error;
    Q_EMIT finished();
}

QCoro::Task<std::optional<RegistryTokens>> RegistryWait::wait()
{
    // Its holders, the work that ends it and each waiter, keep it alive
    // until every waiter has resumed.
    if (!m_done)
        co_await qCoro(this, &RegistryWait::finished);
    if (m_error)
        std::rethrow_exception(m_error);
    // A copy: every waiter gets the same tokens, and the awaiting machinery
    // may move from what it is handed.
    co_return std::optional<RegistryTokens>(m_tokens);
}

} // namespace quorl
