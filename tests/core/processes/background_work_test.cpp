#include "core/processes/background_work.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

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
        // The job is made apart from the await: GCC 12 destroys a lambda's
        // copied captures made inside a co_await statement twice, which
        // dropped a share of the future's state too many.
        std::function<void()> waiting = [released] { released.wait(); };
        auto onItsOwn = runOnThreadOfItsOwn(std::move(waiting));
        co_await std::move(onItsOwn);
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

// A step's work may end just after the end's last look at the events, its
// resumption posted but not yet run: the end still waits for that step and
// for the ones it starts. A long chain of short hops meets that moment.
TEST(BackgroundWork, TheEndWaitsForAStepWhoseWorkHasEndedButNotYetResumed)
{
    constexpr int hops = 400;
    int done = 0;
    const auto chain = [&]() -> QCoro::Task<void> {
        for (int hop = 0; hop < hops; ++hop) {
            if (hop % 2 == 0)
                co_await runInBackground([] {});
            else
                co_await runOnThreadOfItsOwn([] {});
            ++done;
        }
    };
    QCoro::Task<void> running = chain();
    finishBackgroundWork(std::chrono::seconds(60));
    EXPECT_EQ(done, hops);
    EXPECT_TRUE(running.isReady());
}

// What a thread's work waits for and a chain of steps on the main thread
// gives it, as the matcher's script waits for a scan to list its files. The
// steps hold it shared, so a chain the end left would reach nothing gone.
struct ListingHandoff {
    std::promise<void> listed;
    std::shared_future<void> given = listed.get_future().share();
    bool classified = false;
};

QCoro::Task<void> classifyingOnceListed(std::shared_ptr<ListingHandoff> handoff)
{
    std::function<void()> waiting = [given = handoff->given] { given.wait(); };
    auto onItsOwn = runAtUtilityPriority(std::move(waiting));
    co_await std::move(onItsOwn);
    handoff->classified = true;
}

QCoro::Task<void> listingInHops(std::shared_ptr<ListingHandoff> handoff, int hops)
{
    for (int hop = 0; hop < hops; ++hop)
        co_await runInBackground([] {});
    handoff->listed.set_value();
}

// The end takes the steps a thread's work waits for while it waits for the
// thread, so both finish well within the limit. Waiting for the threads
// first, for the whole limit, took one step at its end and left the rest,
// and the thread, unfinished.
TEST(BackgroundWork, TheEndTakesTheStepsAThreadWaitsFor)
{
    auto handoff = std::make_shared<ListingHandoff>();
    QCoro::Task<void> classifier = classifyingOnceListed(handoff);
    QCoro::Task<void> lister = listingInHops(handoff, 20);
    finishBackgroundWork(std::chrono::seconds(2));
    EXPECT_TRUE(lister.isReady());
    EXPECT_TRUE(handoff->classified);
    EXPECT_TRUE(classifier.isReady());
}

int niceOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

// What a child process started from the calling thread reads as its nice
// value.
int niceOfAChild()
{
    FILE *child = ::popen("/usr/bin/nice", "r");
    int nice = -100;
    if (!child || std::fscanf(child, "%d", &nice) != 1)
        nice = -100;
    if (child)
        ::pclose(child);
    return nice;
}

// Work at utility priority runs below the window's priority, and so do the
// threads and the child processes it starts, which is where a scan's work
// mostly is; the shared pool and the main thread keep theirs.
TEST(BackgroundWork, UtilityWorkAndWhatItStartsRunBelowTheCallersPriority)
{
    const int caller = niceOfThisThread();
    int job = caller;
    int helper = caller;
    int child = caller;
    int pool = -100;
    const auto chain = [&]() -> QCoro::Task<void> {
        co_await runAtUtilityPriority([&] {
            job = niceOfThisThread();
            std::thread([&] { helper = niceOfThisThread(); }).join();
            child = niceOfAChild();
        });
        co_await runInBackground([&] { pool = niceOfThisThread(); });
    };
    QCoro::Task<void> running = chain();
    finishBackgroundWork(std::chrono::seconds(20));
    ASSERT_TRUE(running.isReady());
    EXPECT_GT(job, caller);
    EXPECT_EQ(helper, job);
    EXPECT_EQ(child, job);
    EXPECT_EQ(pool, caller);
    EXPECT_EQ(niceOfThisThread(), caller);
}

} // namespace
} // namespace quorl
