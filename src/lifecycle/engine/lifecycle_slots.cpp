#include "lifecycle/engine/lifecycle_slots.h"

#include <algorithm>
#include <coroutine>
#include <deque>
#include <utility>

namespace quorl {

struct LifecycleSlots::Waiter {
    std::coroutine_handle<> handle;
    bool cancelled = false;
};

struct LifecycleSlots::State {
    int running = 0;
    int capacity = 1;
    std::deque<std::shared_ptr<Waiter>> waiting;

    // Hands free slots to the oldest waiters. Each is taken off the line
    // and counted before it resumes, so a waiter that releases at once finds
    // the count already right.
    void wake()
    {
        while (!waiting.empty() && running < capacity) {
            const auto waiter = waiting.front();
            waiting.pop_front();
            ++running;
            waiter->handle.resume();
        }
    }
};

// Trivially destructible: GCC 12 mishandles awaiters in a co_await
// expression whose destructors matter, so the frame keeps the waiter.
struct LifecycleSlots::Wait {
    Waiter *waiter;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiter->handle = handle; }
    void await_resume() const
    {
        if (waiter->cancelled)
            throw CancellationError();
    }
};

LifecycleSlots::LifecycleSlots() : m_state(std::make_shared<State>()) {}

// Nobody could ever hand a slot to those still waiting, so their waits end
// as cancelled rather than never.
LifecycleSlots::~LifecycleSlots()
{
    const auto waiting = std::exchange(m_state->waiting, {});
    for (const auto &waiter : waiting) {
        waiter->cancelled = true;
        waiter->handle.resume();
    }
}

QCoro::Task<void> LifecycleSlots::acquire(int capacity, CancellationToken cancel)
{
    if (cancel.isCancelled())
        throw CancellationError();
    const auto state = m_state;
    state->capacity = capacity < 2 ? 1 : capacity;
    state->wake();
    if (state->waiting.empty() && state->running < state->capacity) {
        ++state->running;
        co_return;
    }
    auto waiter = std::make_shared<Waiter>();
    state->waiting.push_back(waiter);
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Waiter> weakWaiter = waiter;
    const CancellationRegistration registration = cancel.onCancel([weakState, weakWaiter] {
        const auto state = weakState.lock();
        const auto waiter = weakWaiter.lock();
        if (!state || !waiter)
            return;
        const auto found = std::find(state->waiting.begin(), state->waiting.end(), waiter);
        if (found == state->waiting.end())
            return;
        state->waiting.erase(found);
        waiter->cancelled = true;
        waiter->handle.resume();
    });
    co_await Wait{waiter.get()};
}

void LifecycleSlots::release()
{
    m_state->running = std::max(0, m_state->running - 1);
    m_state->wake();
}

int LifecycleSlots::running() const
{
    return m_state->running;
}

int LifecycleSlots::waiting() const
{
    return int(m_state->waiting.size());
}

int LifecycleSlots::capacity() const
{
    return m_state->capacity;
}

} // namespace quorl
