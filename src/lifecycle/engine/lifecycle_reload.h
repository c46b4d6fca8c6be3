#pragma once

#include "core/notification_hub.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace quorl {

class ProjectStore;

// Keeps a page's read model fresh: reads at once when started, again 5 s
// after each of its reads has ended, and once more for each change the
// store announces (of any store while there is none). Reloads started by
// announcements run alongside and leave the rhythm alone; the
// announcements that come while one of them runs make one more read after
// it, not one each, so a burst of writes is not queued behind as many
// reads on the store's one worker. A new store restarts it at once; stop()
// ends it, as when the page hides.
class LifecycleReload {
public:
    using Reload = std::function<QCoro::Task<void>()>;
    static constexpr Duration period = std::chrono::seconds(5);

    LifecycleReload(Clock &clock, NotificationHub &hub, Reload reload);
    ~LifecycleReload();
    LifecycleReload(const LifecycleReload &) = delete;
    LifecycleReload &operator=(const LifecycleReload &) = delete;

    void start(std::shared_ptr<ProjectStore> store);
    // Restarts only when the store is another object than the one watched.
    void setStore(std::shared_ptr<ProjectStore> store);
    void stop();
    bool running() const { return m_running; }

private:
    void beat(std::uint64_t round);
    void readForAnnouncement();

    Clock &m_clock;
    NotificationHub &m_hub;
    Reload m_reload;
    std::weak_ptr<ProjectStore> m_store;
    bool m_hasStore = false;
    bool m_running = false;
    // Each start is a round of its own; a reload of an ended round never
    // schedules the next.
    std::uint64_t m_round = 0;
    TimerHandle m_next;
    // A read for an announcement runs; another announcement came meanwhile.
    bool m_announcedRead = false;
    bool m_announcedAgain = false;
    NotificationHub::Subscription m_changes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
