#include "core/clock.h"
#include "support/manual_clock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, RunsDueActionsInTimeOrderAtTheirDueTime)
{
    testing::ManualClock clock;
    const Date start = clock.now();
    std::vector<std::pair<int, Duration>> fired;
    auto record = [&](int tag) {
        return [&, tag] { fired.emplace_back(tag, std::chrono::duration_cast<Duration>(clock.now() - start)); };
    };
    TimerHandle late = clock.schedule(300ms, record(3));
    TimerHandle early = clock.schedule(100ms, record(1));
    TimerHandle cancelled = clock.schedule(200ms, record(2));
    cancelled.cancel();
    clock.advance(250ms);
    EXPECT_EQ(fired, (std::vector<std::pair<int, Duration>>{{1, 100ms}}));
    clock.advance(50ms);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired.back(), std::make_pair(3, Duration(300ms)));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ManualClock, DestroyingAHandleCancelsItsAction)
{
    testing::ManualClock clock;
    bool fired = false;
    {
        TimerHandle handle = clock.schedule(1s, [&] { fired = true; });
    }
    clock.advance(2s);
    EXPECT_FALSE(fired);
}

TEST(SystemClock, FiresOnTheEventLoopAndCancels)
{
    QEventLoop loop;
    bool cancelledFired = false;
    TimerHandle cancelled = SystemClock::shared().schedule(5ms, [&] { cancelledFired = true; });
    cancelled.cancel();
    TimerHandle handle = SystemClock::shared().schedule(20ms, [&] { loop.quit(); });
    QElapsedTimer elapsed;
    elapsed.start();
    loop.exec();
    EXPECT_GE(elapsed.elapsed(), 19);
    EXPECT_FALSE(cancelledFired);
}

} // namespace
} // namespace quorl
