#include "support/manual_clock.h"

namespace quorl::testing {

ManualClock::ManualClock(Date start) : m_now(start) {}

ManualClock::~ManualClock() = default;

TimerHandle ManualClock::schedule(Duration delay, std::function<void()> action)
{
    const Entry entry{m_now + std::max<Duration>(delay, Duration::zero()), m_nextOrder++};
    m_pending->emplace(entry, std::move(action));
    std::weak_ptr<Pending> pending = m_pending;
    return TimerHandle([pending, entry] {
        if (auto alive = pending.lock())
            alive->erase(entry);
    });
}

void ManualClock::advance(Duration by)
{
    set(m_now + by);
}

void ManualClock::set(Date to)
{
    while (!m_pending->empty() && m_pending->begin()->first.due <= to) {
        auto first = m_pending->begin();
        m_now = first->first.due;
        std::function<void()> action = std::move(first->second);
        m_pending->erase(first);
        action();
    }
    m_now = to;
}

} // namespace quorl::testing
