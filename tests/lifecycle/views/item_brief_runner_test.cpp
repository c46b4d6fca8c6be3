#include "lifecycle/pages/planning/item_brief_runner.h"

#include "core/quorl_error.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <utility>

namespace quorl::testing {
namespace {

// A work that waits until the test lets it go on, then succeeds or fails.
struct BriefRunnerGate {
    std::coroutine_handle<> waiting;
    int started = 0;

    struct Awaiter {
        BriefRunnerGate &gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate.waiting = handle; }
        void await_resume() const noexcept {}
    };
    ItemBriefRunner::Work work(std::optional<std::string> refusal = std::nullopt)
    {
        return [this, refusal]() -> QCoro::Task<void> { return held(this, refusal); };
    }
    static QCoro::Task<void> held(BriefRunnerGate *gate, std::optional<std::string> refusal)
    {
        ++gate->started;
        co_await Awaiter{*gate};
        if (refusal)
            throw QuorlError(*refusal);
    }
    void release()
    {
        if (const auto held = std::exchange(waiting, {}))
            held.resume();
    }
};

TEST(ItemBriefRunnerTest, OneActionAtATimeAndTheContinuationOnlyAfterASuccess)
{
    ItemBriefRunner runner;
    BriefRunnerGate gate;
    int continued = 0;
    const auto then = [&] { ++continued; };

    runner.act(gate.work("‘Login’ has left Planning."), then);
    runner.act(gate.work(), then);
    EXPECT_TRUE(runner.sending());
    EXPECT_EQ(gate.started, 1) << "a second click while one runs starts nothing";
    gate.release();
    EXPECT_FALSE(runner.sending());
    EXPECT_EQ(runner.issue(), "‘Login’ has left Planning.");
    EXPECT_EQ(continued, 0);

    runner.act(gate.work("The README says nothing about the project yet."), then);
    gate.release();
    EXPECT_EQ(runner.issue(), "The README says nothing about the project yet.") << "a new failure replaces the old";

    runner.act(gate.work(), then);
    EXPECT_TRUE(runner.issue()) << "the issue stays while the next action runs";
    gate.release();
    EXPECT_EQ(runner.issue(), std::nullopt);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(gate.started, 3);
}

TEST(ItemBriefRunnerTest, ARunnerGoneWhileItsWorkRanIsLeftAlone)
{
    BriefRunnerGate gate;
    int continued = 0;
    {
        ItemBriefRunner runner;
        runner.act(gate.work(), [&] { ++continued; });
    }
    gate.release();
    EXPECT_EQ(continued, 0);
}

} // namespace
} // namespace quorl::testing
