#pragma once

#include "core/time/date.h"

#include <map>
#include <memory>

namespace quorl {

class Clock;
class LifecycleEngine;

// Marks dead services stopped while their project is open: every 5 s on
// the injected clock, one pass per engine at a time, the next wait only
// after the pass has ended. The wiring gives one monitor to every engine;
// an engine asks to be watched when it starts and unwatched when it stops.
class ServicesMonitor {
public:
    static constexpr Duration interval = std::chrono::seconds(5);

    explicit ServicesMonitor(Clock &clock);
    ~ServicesMonitor();
    ServicesMonitor(const ServicesMonitor &) = delete;
    ServicesMonitor &operator=(const ServicesMonitor &) = delete;

    // Starts the engine's watch anew.
    void watch(LifecycleEngine &engine);
    void unwatch(const LifecycleEngine &engine);
    bool watching(const LifecycleEngine &engine) const;

private:
    struct Watch;
    void wait(const std::shared_ptr<Watch> &watch);
    void pass(std::shared_ptr<Watch> watch);

    Clock &m_clock;
    std::map<const LifecycleEngine *, std::shared_ptr<Watch>> m_watches;
};

} // namespace quorl
