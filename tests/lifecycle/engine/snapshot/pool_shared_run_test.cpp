#include "lifecycle/engine/snapshot/pool_shared_run.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorl {
namespace {

std::vector<int> timesEachRan(std::size_t count, std::size_t grain)
{
    std::vector<std::atomic<int>> ran(count);
    runSharedWithPool(count, grain, [&ran](std::size_t index) { ran.at(index).fetch_add(1); });
    std::vector<int> times;
    for (const std::atomic<int> &each : ran)
        times.push_back(each.load());
    return times;
}

TEST(PoolSharedRun, EveryIndexRunsOnce)
{
    struct Case {
        std::size_t count;
        std::size_t grain;
    };
    // A last run shorter than the others, one index, runs of one, and a
    // grain of none taken as one.
    const Case cases[] = {{0, 4}, {1, 4}, {7, 1}, {100, 8}, {101, 8}, {50, 0}, {2000, 32}, {5, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " by " + std::to_string(c.grain));
        EXPECT_EQ(timesEachRan(c.count, c.grain), std::vector<int>(c.count, 1));
    }
}

TEST(PoolSharedRun, TheLowestFailingIndexGivesTheError)
{
    struct Case {
        std::set<std::size_t> failing;
        std::string error;
    };
    const Case cases[] = {
        {{3}, "3"},
        // A later run's error never hides an earlier one, whichever thread
        // threw first.
        {{90, 12, 55}, "12"},
        // Two in one run: the run stops at the first.
        {{40, 41}, "40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::atomic<int>> ran(100);
        std::string caught;
        try {
            runSharedWithPool(ran.size(), 8, [&](std::size_t index) {
                ran[index].fetch_add(1);
                if (c.failing.contains(index))
                    throw std::runtime_error(std::to_string(index));
            });
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, c.error);
        // The runs without a failure all ran, each index once.
        for (std::size_t index = 0; index < ran.size(); ++index) {
            const bool runFailed = std::any_of(c.failing.begin(), c.failing.end(),
                                               [index](std::size_t failing) { return failing / 8 == index / 8; });
            if (!runFailed) {
                EXPECT_EQ(ran[index].load(), 1) << index;
            }
            EXPECT_LE(ran[index].load(), 1) << index;
        }
    }
}

// Work only the calling thread may do runs there while the helpers take
// the runs, and its error wins over theirs as it would in a loop that did
// it first; every run is still done before the error comes.
TEST(PoolSharedRun, FirstRunsOnTheCallingThreadAndItsErrorComesFirst)
{
    const std::thread::id caller = std::this_thread::get_id();
    struct Case {
        bool firstFails;
        bool runFails;
        std::string error;
    };
    const Case cases[] = {{false, false, ""}, {true, false, "first"}, {false, true, "run"}, {true, true, "first"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        std::thread::id firstRanOn;
        std::vector<std::atomic<int>> ran(200);
        std::string caught;
        try {
            runSharedWithPool(
                [&] {
                    firstRanOn = std::this_thread::get_id();
                    if (c.firstFails)
                        throw std::runtime_error("first");
                },
                ran.size(), 8,
                [&](std::size_t index) {
                    ran[index].fetch_add(1);
                    if (c.runFails && index == 100)
                        throw std::runtime_error("run");
                });
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, c.error);
        EXPECT_EQ(firstRanOn, caller);
        for (std::size_t index = 0; index < ran.size(); ++index)
            EXPECT_EQ(ran[index].load(), c.runFails && index > 100 && index / 8 == 100 / 8 ? 0 : 1) << index;
    }
}

// The snapshot load calls it from a job of the store's executor, which a
// pool thread may itself be waiting for: with every pool thread taken, the
// calling thread does all of the work instead of waiting for a helper.
TEST(PoolSharedRun, AFullPoolLeavesTheWorkToTheCaller)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    auto started = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    for (int thread = 0; thread < threads; ++thread)
        pool.start([started, release] {
            started->release();
            release->acquire();
        });
    started->acquire(threads);

    EXPECT_EQ(timesEachRan(500, 4), std::vector<int>(500, 1));

    release->release(threads);
    pool.waitForDone();
}

} // namespace
} // namespace quorl
