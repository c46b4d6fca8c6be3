#pragma once

#include "core/cancellation_token.h"
#include "core/clock.h"

#include <coroutine>

namespace quorl {

// `co_await CancellableWait{…}` resumes on the main thread once the
// clock has passed the delay, or soon after the token is cancelled, and then
// throws CancellationError. A cancellation resumes the waiter from the event
// loop, never inside the canceller's own call.
struct CancellableWait {
    Clock &clock;
    Duration delay;
    CancellationToken cancellation;
    TimerHandle timer = {};
    CancellationRegistration registration = {};
    bool cancelled = false;

    bool await_ready() const noexcept { return cancellation.isCancelled(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();
};

} // namespace quorl
