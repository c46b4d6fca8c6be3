#include "lifecycle/engine/lifecycle_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorl {
namespace {

// One step: "a2" acquires as a with capacity 2, "-" releases one slot,
// "xa" cancels a's wait.
struct SlotCase {
    const char *name;
    std::vector<std::string> steps;
    // Who got a slot, in order; a cancelled waiter shows as "cancelled a".
    std::vector<std::string> served;
    int running;
    int waiting;
};

class SlotRun {
public:
    void step(const std::string &step)
    {
        if (step == "-") {
            slots.release();
            return;
        }
        if (step.front() == 'x') {
            sources.at(step.substr(1)).cancel();
            return;
        }
        const std::string who = step.substr(0, 1);
        const int capacity = std::stoi(step.substr(1));
        tasks.push_back(acquire(who, capacity, sources[who].token()));
    }

    std::vector<std::string> served;

private:
    QCoro::Task<void> acquire(std::string who, int capacity, CancellationToken token)
    {
        try {
            co_await slots.acquire(capacity, token);
            served.push_back(who);
        } catch (const CancellationError &) {
            served.push_back("cancelled " + who);
        }
    }

    std::map<std::string, CancellationSource> sources;
    std::vector<QCoro::Task<void>> tasks;

public:
    // Last, so its waiters end while what they write to is still there.
    LifecycleSlots slots;
};

TEST(LifecycleSlots, HandsSlotsOverInArrivalOrderWithinTheLatestLimit)
{
    const std::vector<SlotCase> cases{
        {"capacity 2 takes two at once and hands the third over", {"a2", "b2", "c2", "-"}, {"a", "b", "c"}, 2, 0},
        {"capacity 0 is one at a time", {"a0", "b0"}, {"a"}, 1, 1},
        {"a negative limit is one at a time", {"a-3", "b-3", "-"}, {"a", "b"}, 1, 0},
        {"a lowered limit drains the holders first",
         {"a3", "b3", "c3", "d3", "e1", "-", "-"}, {"a", "b", "c"}, 1, 2},
        {"after draining the oldest waiter comes first",
         {"a3", "b3", "c3", "d3", "e1", "-", "-", "-"}, {"a", "b", "c", "d"}, 1, 1},
        {"a release with nobody holding stays at zero", {"-"}, {}, 0, 0},
        {"waiters are served in arrival order", {"a1", "b1", "c1", "d1", "-", "-", "-"}, {"a", "b", "c", "d"}, 1, 0},
        {"a newcomer never passes a waiter", {"a2", "b2", "c1", "-", "d2"}, {"a", "b", "c"}, 2, 1},
        {"a cancelled waiter leaves at once and is never served", {"a1", "b1", "c1", "xb", "-"},
         {"a", "cancelled b", "c"}, 1, 0},
        {"cancelling after being served changes nothing", {"a1", "b1", "-", "xb"}, {"a", "b"}, 1, 0},
        {"a raised limit wakes the waiters in order", {"a1", "b1", "c1", "d3"}, {"a", "b", "c"}, 3, 1},
        {"a raised limit wakes no more than it allows", {"a1", "b1", "c1", "d1", "e2"}, {"a", "b"}, 2, 3},
    };
    for (const SlotCase &slotCase : cases) {
        SCOPED_TRACE(slotCase.name);
        SlotRun run;
        for (const std::string &step : slotCase.steps)
            run.step(step);
        EXPECT_EQ(run.served, slotCase.served);
        EXPECT_EQ(run.slots.running(), slotCase.running);
        EXPECT_EQ(run.slots.waiting(), slotCase.waiting);
    }
}

TEST(LifecycleSlots, AWaitCancelledBeforeItBeginsTakesNoSlot)
{
    LifecycleSlots slots;
    CancellationSource source;
    source.cancel();
    bool refused = false;
    auto attempt = [&]() -> QCoro::Task<void> {
        try {
            co_await slots.acquire(2, source.token());
        } catch (const CancellationError &) {
            refused = true;
        }
    };
    auto task = attempt();
    EXPECT_TRUE(refused);
    EXPECT_EQ(slots.running(), 0);
}

} // namespace
} // namespace quorl
