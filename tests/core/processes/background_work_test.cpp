#include "core/processes/background_work.h"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The program's end waits for work on threads of their own as for the
// shared pool's, and for the steps that ended work starts in turn.
TEST(BackgroundWork, TheEndWaitsForOwnThreadsAndTheStepsTheyStart)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> steps;
    const auto chain = [&]() -> QCoro::Task<void> {
        co_await runOnThreadOfItsOwn([released] { released.wait(); });
        steps.push_back("own thread");
        co_await runInBackground([] {});
        steps.push_back("pool");
        co_await runOnThreadOfItsOwn([] {});
        steps.push_back("own thread again");
    };
    QCoro::Task<void> running = chain();
    release.set_value();
    finishBackgroundWork(std::chrono::seconds(20));
    EXPECT_EQ(steps, (std::vector<std::string>{"own thread", "pool", "own thread again"}));
    EXPECT_TRUE(running.isReady());
}

} // namespace
} // namespace quorl
