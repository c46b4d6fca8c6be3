#include "lifecycle/engine/lifecycle_reload.h"

#include "app/detached_task.h"
#include "record/project_store.h"

namespace quorl {

namespace {

QCoro::Task<void> reloadThen(LifecycleReload::Reload reload, std::function<void()> after)
{
    try {
        auto reloading = reload();
        co_await std::move(reloading);
    } catch (...) {
        // A page's reload reports its own failures; the rhythm goes on.
    }
    after();
}

} // namespace

LifecycleReload::LifecycleReload(Clock &clock, NotificationHub &hub, Reload reload)
    : m_clock(clock), m_hub(hub), m_reload(std::move(reload))
{
}

LifecycleReload::~LifecycleReload()
{
    *m_alive = false;
}

void LifecycleReload::start(std::shared_ptr<ProjectStore> store)
{
    stop();
    m_running = true;
    m_store = store;
    m_hasStore = bool(store);
    const std::uint64_t round = ++m_round;
    ProjectStore *watched = store.get();
    const std::shared_ptr<bool> alive = m_alive;
    m_changes = m_hub.subscribe(std::string(ProjectStore::didChange), [this, watched, alive](QObject *sender) {
        if (!*alive || !m_running || (watched && sender != watched))
            return;
        if (m_announcedRead)
            m_announcedAgain = true;
        else
            readForAnnouncement();
    });
    beat(round);
}

void LifecycleReload::readForAnnouncement()
{
    m_announcedRead = true;
    m_announcedAgain = false;
    const std::shared_ptr<bool> alive = m_alive;
    startDetached(reloadThen(m_reload, [this, alive] {
        if (!*alive)
            return;
        m_announcedRead = false;
        if (m_announcedAgain && m_running)
            readForAnnouncement();
    }));
}

void LifecycleReload::setStore(std::shared_ptr<ProjectStore> store)
{
    if (m_running && m_hasStore == bool(store) && m_store.lock() == store)
        return;
    start(std::move(store));
}

void LifecycleReload::stop()
{
    m_running = false;
    m_announcedAgain = false;
    ++m_round;
    m_next.cancel();
    m_changes.cancel();
}

void LifecycleReload::beat(std::uint64_t round)
{
    const std::shared_ptr<bool> alive = m_alive;
    startDetached(reloadThen(m_reload, [this, alive, round] {
        if (!*alive || round != m_round)
            return;
        m_next = m_clock.schedule(period, [this, alive, round] {
            if (*alive && round == m_round)
                beat(round);
        });
    }));
}

} // namespace quorl
