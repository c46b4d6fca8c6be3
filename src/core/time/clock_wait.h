#pragma once

#include "core/time/clock.h"

#include <coroutine>

namespace quorl {

// `co_await ClockWait{clock, delay}` resumes on the main thread once the
// clock has passed the delay, so waits in tests follow a manual clock.
// Made by its constructor, not as an aggregate: GCC 12 builds an awaited
// aggregate's members apart, copies them in bit for bit and destroys both,
// which would destroy the timer handle twice.
struct ClockWait {
    ClockWait(Clock &clock, Duration delay) : clock(clock), delay(delay) {}

    Clock &clock;
    Duration delay;
    TimerHandle timer = {};

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        timer = clock.schedule(delay, [awaiting] { awaiting.resume(); });
    }
    void await_resume() noexcept { timer = TimerHandle(); }
};

} // namespace quorl
