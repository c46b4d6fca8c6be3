#pragma once

#include "core/time/date.h"

#include <functional>
#include <memory>
#include <utility>

namespace quorl {

// Cancels a scheduled action when destroyed or when cancel() is called.
// Move-only; an empty handle cancels nothing.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    TimerHandle(TimerHandle &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    TimerHandle &operator=(TimerHandle &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    TimerHandle(const TimerHandle &) = delete;
    TimerHandle &operator=(const TimerHandle &) = delete;
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    bool isActive() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// The time source every time-driven component is given: the current time
// and one-shot timers on the main thread. Production uses SystemClock;
// tests use a manual clock that they advance instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Runs `action` once on the thread that owns the event loop after
    // `delay`, unless the returned handle is cancelled or destroyed first.
    virtual TimerHandle schedule(Duration delay, std::function<void()> action) = 0;
    // As schedule(), but the delay also runs while the system is suspended:
    // for deadlines set by the outside world, such as a provider's cache
    // that cools whether or not this machine was asleep meanwhile.
    virtual TimerHandle scheduleThroughSleep(Duration delay, std::function<void()> action) = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    TimerHandle schedule(Duration delay, std::function<void()> action) override;
    // A timer file on the boot-time clock, which Qt's timers (on the
    // monotonic clock, stopped during suspend) are not.
    TimerHandle scheduleThroughSleep(Duration delay, std::function<void()> action) override;

    // One shared instance for production wiring; components still take a
    // Clock & so tests can substitute theirs.
    static SystemClock &shared();
};

} // namespace quorl
