#include "core/time/clock.h"
#include "support/manual_clock.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>
#include <time.h>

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

std::chrono::milliseconds bootTime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::nanoseconds(now.tv_nsec));
}

// Suspending the machine is out of a test's reach; what it can hold is that
// the timer counts on the boot-time clock, fires once on the loop, and that
// a zero delay fires rather than disarming the timer.
TEST(SystemClock, TimerThroughSleepFiresOnTheBootClockAndCancels)
{
    QEventLoop loop;
    bool cancelledFired = false;
    int immediate = 0;
    TimerHandle cancelled = SystemClock::shared().scheduleThroughSleep(5ms, [&] { cancelledFired = true; });
    cancelled.cancel();
    TimerHandle now = SystemClock::shared().scheduleThroughSleep(0ms, [&] { ++immediate; });
    const auto start = bootTime();
    std::chrono::milliseconds fired{};
    TimerHandle handle = SystemClock::shared().scheduleThroughSleep(30ms, [&] {
        fired = bootTime() - start;
        loop.quit();
    });
    loop.exec();
    EXPECT_GE(fired, 30ms);
    EXPECT_EQ(immediate, 1);
    EXPECT_FALSE(cancelledFired);
}

} // namespace
} // namespace quorl
