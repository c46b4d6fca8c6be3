#include "app/agents/cancellable_wait.h"

namespace quorl {

struct CancellableWait::State {
    Clock &clock;
    Duration delay;
    CancellationToken cancellation;
    TimerHandle timer = {};
    CancellationRegistration registration = {};
    bool cancelled = false;
    bool throughSleep = false;
};

CancellableWait::CancellableWait(Clock &clock, Duration delay, CancellationToken cancellation, bool throughSleep)
    : m_state(std::make_shared<State>(State{clock, delay, std::move(cancellation)}))
{
    m_state->throughSleep = throughSleep;
}

bool CancellableWait::await_ready() const noexcept
{
    return m_state->cancellation.isCancelled();
}

void CancellableWait::await_suspend(std::coroutine_handle<> awaiting)
{
    std::weak_ptr<State> weak = m_state;
    auto woken = [weak, awaiting] {
        if (const auto state = weak.lock())
            state->registration.release();
        awaiting.resume();
    };
    m_state->timer = m_state->throughSleep ? m_state->clock.scheduleThroughSleep(m_state->delay, std::move(woken))
                                           : m_state->clock.schedule(m_state->delay, std::move(woken));
    m_state->registration = m_state->cancellation.onCancel([weak, awaiting] {
        const auto state = weak.lock();
        if (!state)
            return;
        state->cancelled = true;
        state->timer.cancel();
        awaiting.resume();
    });
}

void CancellableWait::await_resume()
{
    m_state->timer.cancel();
    m_state->registration.release();
    if (m_state->cancelled || m_state->cancellation.isCancelled())
        throw CancellationError();
}

} // namespace quorl
