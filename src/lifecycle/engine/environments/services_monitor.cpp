#include "lifecycle/engine/environments/services_monitor.h"

#include "app/detached_task.h"
#include "core/time/clock.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/setup/service.h"

namespace quorl {

struct ServicesMonitor::Watch {
    LifecycleEngine *engine = nullptr;
    TimerHandle timer;
    // Set by unwatch; a pass still under way then schedules no next one and
    // never touches the engine again.
    bool ended = false;
};

namespace {

// The pass holds its engine: an engine stopped meanwhile ends its watch,
// not the pass under way.
QCoro::Task<void> onePass(std::shared_ptr<LifecycleEngine> engine, Date now, std::function<void()> then)
{
    try {
        co_await engine->markDeadServices(now);
    } catch (...) {
        // A failed pass is tried again at the next turn.
    }
    then();
}

} // namespace

ServicesMonitor::ServicesMonitor(Clock &clock) : m_clock(clock) {}

ServicesMonitor::~ServicesMonitor()
{
    for (auto &[engine, watch] : m_watches)
        watch->ended = true;
}

void ServicesMonitor::watch(LifecycleEngine &engine)
{
    unwatch(engine);
    auto watch = std::make_shared<Watch>();
    watch->engine = &engine;
    m_watches[&engine] = watch;
    wait(watch);
}

void ServicesMonitor::unwatch(const LifecycleEngine &engine)
{
    const auto found = m_watches.find(&engine);
    if (found == m_watches.end())
        return;
    found->second->ended = true;
    found->second->timer.cancel();
    m_watches.erase(found);
}

bool ServicesMonitor::watching(const LifecycleEngine &engine) const
{
    return m_watches.contains(&engine);
}

void ServicesMonitor::wait(const std::shared_ptr<Watch> &watch)
{
    std::weak_ptr<Watch> weak = watch;
    watch->timer = m_clock.schedule(interval, [this, weak] {
        if (const auto watch = weak.lock(); watch && !watch->ended)
            pass(watch);
    });
}

void ServicesMonitor::pass(std::shared_ptr<Watch> watch)
{
    // The watch is held by the pass, the monitor only weakly by the watch
    // having been ended when the monitor goes.
    std::weak_ptr<Watch> weak = watch;
    startDetached(onePass(watch->engine->held(), m_clock.now(), [this, weak] {
                      if (const auto watch = weak.lock(); watch && !watch->ended)
                          wait(watch);
                  }),
                  nullptr);
}

} // namespace quorl
