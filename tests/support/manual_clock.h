#pragma once

#include "core/time/clock.h"

#include <map>
#include <memory>

namespace quorl::testing {

// A clock that moves only when the test says so. advance() runs every
// action that falls due, in time order, with now() at each one's due time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date(std::chrono::seconds(1'800'000'000)));
    ~ManualClock() override;

    Date now() const override { return m_now; }
    TimerHandle schedule(Duration delay, std::function<void()> action) override;
    // Manual time has no suspend: both kinds of timer follow advance().
    TimerHandle scheduleThroughSleep(Duration delay, std::function<void()> action) override
    {
        return schedule(delay, std::move(action));
    }

    void advance(Duration by);
    void set(Date to);
    std::size_t pendingCount() const { return m_pending->size(); }

private:
    struct Entry {
        Date due;
        std::uint64_t order;
        bool operator<(const Entry &other) const
        {
            return due != other.due ? due < other.due : order < other.order;
        }
    };
    using Pending = std::map<Entry, std::function<void()>>;

    Date m_now;
    std::uint64_t m_nextOrder = 0;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
};

} // namespace quorl::testing
