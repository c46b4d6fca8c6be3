#pragma once

#include "core/processes/cancellation_token.h"
#include "core/time/clock.h"

#include <coroutine>
#include <memory>

namespace quorl {

// Awaiting a CancellableWait resumes on the main thread once the clock has
// passed the delay, or as soon as the token is cancelled (inside the
// canceller's call, so a stopped waiter is gone before the canceller goes
// on, whether or not the event loop turns again), and then throws
// CancellationError. Await a named one: its state is shared, so the copy
// g++ 12 may make of it waits as the original does.
class CancellableWait {
public:
    // With `throughSleep` the delay also runs while the system is suspended.
    CancellableWait(Clock &clock, Duration delay, CancellationToken cancellation, bool throughSleep = false);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorl
