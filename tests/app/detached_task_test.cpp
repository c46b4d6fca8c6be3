#include "app/app_log.h"
#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <utility>

namespace quorl {
namespace {

// A wait the test ends by hand, resuming the task at once.
struct Gate {
    std::coroutine_handle<> waiting;

    void open() { std::exchange(waiting, {}).resume(); }
};

// The awaiter may be copied on its way to the promise, so it holds the
// gate's slot by reference.
struct Waiting {
    std::coroutine_handle<> &slot;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { slot = handle; }
    void await_resume() const {}
};

QCoro::Task<void> failing(Gate *gate)
{
    if (gate)
        co_await Waiting{gate->waiting};
    throw QuorlError("The read failed.");
}

std::size_t failuresIn(const AppLog &log)
{
    const std::string text = log.tail(AppLog::memoryLines);
    std::size_t count = 0;
    for (auto at = text.find("A background task failed: The read failed."); at != std::string::npos;
         at = text.find("A background task failed", at + 1))
        ++count;
    return count;
}

TEST(DetachedTask, RecordsWhatTheTaskStillThrowsInTheLogItKeepsAlive)
{
    testing::ManualClock clock;
    auto log = std::make_shared<AppLog>(std::nullopt, clock);
    startDetached(failing(nullptr), log);
    EXPECT_EQ(failuresIn(*log), 1u);

    Gate later;
    startDetached(failing(&later), log);
    EXPECT_EQ(failuresIn(*log), 1u);
    later.open();
    EXPECT_EQ(failuresIn(*log), 2u);

    Gate last;
    std::weak_ptr<AppLog> kept = log;
    startDetached(failing(&last), std::move(log));
    EXPECT_FALSE(kept.expired());
    last.open();
    EXPECT_TRUE(kept.expired());
}

} // namespace
} // namespace quorl
