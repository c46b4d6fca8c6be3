#include "app/setup_refresh_chain.h"

#include "app/agents/connection_start.h"

#include <QCoro/QCoroSignal>

namespace quorl {
namespace {

QCoro::Task<void> chained(std::shared_ptr<ConnectionStart> previous, std::shared_ptr<ConnectionStart> done,
                          std::shared_ptr<const std::uint64_t> generation, std::uint64_t mine,
                          std::function<QCoro::Task<void>()> refresh)
{
    if (previous && !previous->finished())
        co_await qCoro(previous.get(), &ConnectionStart::done);
    std::exception_ptr failure;
    if (*generation == mine) {
        try {
            auto running = refresh();
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    done->finish(failure);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<void> SetupRefreshChain::start(std::function<QCoro::Task<void>()> refresh)
{
    auto previous = std::exchange(m_tail, std::make_shared<ConnectionStart>());
    return chained(std::move(previous), m_tail, m_generation, *m_generation, std::move(refresh));
}

void SetupRefreshChain::cancel()
{
    ++*m_generation;
}

bool SetupRefreshChain::isActive() const
{
    return m_tail && !m_tail->finished();
}

} // namespace quorl
