#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/lifecycle_reload.h"

#include "core/quorl_error.h"
#include "record/project_store.h"
#include "record/record_test_support.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <coroutine>
#include <deque>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// Holds a read until the test lets it end. The awaiter refers to the gate,
// since an awaitable may be copied on its way into the coroutine.
struct Gate {
    struct Awaiter {
        Gate *gate;
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting = handle; }
        void await_resume() {}
    };
    std::coroutine_handle<> waiting;
    bool open = false;
    Awaiter wait() { return {this}; }
    void release()
    {
        open = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// What a read gives: a number, or the error it throws; `worded` throws it
// as a failure that is not the record's.
struct Outcome {
    std::optional<int> value;
    std::string error;
    bool worded = false;
};

class LifecycleLoaderTest : public StoreFixture {
protected:
    LifecycleLoaderTest()
    {
        QObject::connect(&loader, &LifecycleLoading::published, [this] { ++published; });
    }
    // A read that waits at its gate, then gives the outcome.
    LifecycleLoader<int>::Reader reader(std::shared_ptr<Gate> gate, Outcome outcome)
    {
        return [this, gate, outcome](std::shared_ptr<ProjectStore> store, Date now) -> QCoro::Task<int> {
            return read(gate, outcome, store, now, &seen);
        };
    }
    static QCoro::Task<int> read(std::shared_ptr<Gate> gate, Outcome outcome, std::shared_ptr<ProjectStore> store,
                                 Date now, std::vector<std::pair<ProjectStore *, Date>> *seen)
    {
        seen->push_back({store.get(), now});
        co_await gate->wait();
        if (!outcome.value && outcome.worded)
            throw LifecycleReadIssue(outcome.error);
        if (!outcome.value)
            throw QuorlError(outcome.error);
        co_return *outcome.value;
    }
    void load(std::shared_ptr<ProjectStore> on, Outcome outcome)
    {
        auto gate = std::make_shared<Gate>();
        gate->open = true;
        runTask(loader.load(std::move(on), reader(gate, outcome)));
    }

    LifecycleLoader<int> loader{clock};
    int published = 0;
    std::vector<std::pair<ProjectStore *, Date>> seen;
};

TEST_F(LifecycleLoaderTest, MovesBetweenEmptyShowingStaleAndFailed)
{
    struct Step {
        bool withStore;
        Outcome outcome;
        std::optional<int> value;
        std::optional<std::string> issue;
    };
    const std::vector<Step> steps = {
        {true, {1, ""}, 1, std::nullopt},
        {true, {std::nullopt, "The disk is gone."}, 1, "The record could not be read: The disk is gone."},
        {true, {2, ""}, 2, std::nullopt},
        {true, {std::nullopt, "The project's settings could not be read: Locked.", true}, 2,
         "The project's settings could not be read: Locked."},
        {false, {3, ""}, std::nullopt, std::nullopt},
        {true, {std::nullopt, "Locked."}, std::nullopt, "The record could not be read: Locked."},
        {true, {4, ""}, 4, std::nullopt},
    };
    EXPECT_EQ(loader.value(), std::nullopt);
    EXPECT_EQ(loader.issue(), std::nullopt);
    std::size_t reads = 0;
    for (const Step &step : steps) {
        clock.advance(1min);
        load(step.withStore ? store : nullptr, step.outcome);
        EXPECT_EQ(loader.value(), step.value);
        EXPECT_EQ(loader.issue(), step.issue);
        if (step.withStore) {
            ASSERT_EQ(seen.size(), ++reads) << "a read only with a store";
            EXPECT_EQ(seen.back().first, store.get());
            EXPECT_EQ(seen.back().second, clock.now()) << "the read is given the time it began";
        }
    }
    const auto reading = [](const Step &step) { return step.withStore; };
    EXPECT_EQ(seen.size(), std::size_t(std::count_if(steps.begin(), steps.end(), reading)));
    EXPECT_EQ(loader.generation(), std::int64_t(steps.size()));
}

TEST_F(LifecycleLoaderTest, OnlyTheNewestReadPublishesAndAnEqualResultIsNotReassigned)
{
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    QCoro::Task<void> older = loader.load(store, reader(first, {1, ""}));
    QCoro::Task<void> newer = loader.load(store, reader(second, {2, ""}));
    second->release();
    runTask(std::move(newer));
    EXPECT_EQ(loader.value(), 2);
    first->release();
    runTask(std::move(older));
    EXPECT_EQ(loader.value(), 2) << "the overtaken read is dropped";

    // An overtaken failure is dropped too.
    auto failing = std::make_shared<Gate>();
    QCoro::Task<void> stale = loader.load(store, reader(failing, {std::nullopt, "Locked."}));
    load(store, {3, ""});
    failing->release();
    runTask(std::move(stale));
    EXPECT_EQ(loader.issue(), std::nullopt);

    // A load with no store clears at once, and a read it overtook stays out.
    auto pending = std::make_shared<Gate>();
    QCoro::Task<void> late = loader.load(store, reader(pending, {5, ""}));
    load(nullptr, {});
    pending->release();
    runTask(std::move(late));
    EXPECT_EQ(loader.value(), std::nullopt);

    load(store, {7, ""});
    const int before = published;
    load(store, {7, ""});
    EXPECT_EQ(published, before + 1) << "an equal value is left alone; only the issue is set";
    load(store, {8, ""});
    EXPECT_EQ(published, before + 3);
}

// A view drawing on news draws once for each load that changed its value
// or its issue, whatever the loader announced.
TEST_F(LifecycleLoaderTest, AViewDrawsOnNewsOnceForEachLoadThatChangedSomething)
{
    LoadingDrawn drawn;
    int draws = 0;
    QObject::connect(&loader, &LifecycleLoading::published, [&] {
        if (drawn.news(loader))
            ++draws;
    });
    struct Step {
        bool withStore;
        Outcome outcome;
        int draws;
        const char *why;
    };
    const std::vector<Step> steps = {
        {true, {1, ""}, 1, "the first value is drawn once, not again for its cleared issue"},
        {true, {1, ""}, 0, "an equal value draws nothing"},
        {true, {2, ""}, 1, "a new value is drawn once"},
        {true, {std::nullopt, "Locked."}, 1, "a failure is drawn"},
        {true, {std::nullopt, "Locked."}, 0, "the same failure again draws nothing"},
        {true, {2, ""}, 1, "the cleared issue over the same value is drawn"},
        {false, {}, 1, "an emptied value is drawn"},
        {false, {}, 0, "emptied again, nothing"},
        {true, {2, ""}, 1, "the value back is drawn"},
    };
    for (const Step &step : steps) {
        const int before = draws;
        load(step.withStore ? store : nullptr, step.outcome);
        EXPECT_EQ(draws - before, step.draws) << step.why;
    }
}

// A page's loader goes with its page while a read may still wait: the read
// ends without reaching it, as the sanitizers would tell.
TEST_F(LifecycleLoaderTest, ALoaderGoneWhileItsReadWaitsIsLeftAloneWhenTheReadEnds)
{
    for (const Outcome &outcome : {Outcome{1, ""}, Outcome{std::nullopt, "Locked."}}) {
        auto gone = std::make_unique<LifecycleLoader<int>>(clock);
        auto gate = std::make_shared<Gate>();
        QCoro::Task<void> reading = gone->load(store, reader(gate, outcome));
        gone.reset();
        gate->release();
        runTask(std::move(reading));
    }
    EXPECT_EQ(seen.size(), 2u);
}

class LifecycleReloadTest : public StoreFixture {
protected:
    LifecycleReload reload{clock, hub, [this]() -> QCoro::Task<void> { return once(this); }};

    static QCoro::Task<void> once(LifecycleReloadTest *test)
    {
        ++test->started;
        auto gate = std::make_shared<Gate>();
        gate->open = !test->holding;
        test->gates.push_back(gate);
        co_await gate->wait();
        ++test->ended;
    }
    void pump() { QCoreApplication::processEvents(); }

    int started = 0;
    int ended = 0;
    bool holding = false;
    std::deque<std::shared_ptr<Gate>> gates;
};

TEST_F(LifecycleReloadTest, ReadsAtOnceThenFiveSecondsAfterEachReadEnds)
{
    holding = true;
    reload.start(store);
    EXPECT_EQ(started, 1) << "at once";
    clock.advance(10s);
    EXPECT_EQ(started, 1) << "a read still running is never overlapped by the rhythm";
    gates.back()->release();
    clock.advance(4999ms);
    EXPECT_EQ(started, 1);
    clock.advance(1ms);
    EXPECT_EQ(started, 2) << "five seconds from the end of the read";
    holding = false;
    gates.back()->release();
    clock.advance(5s);
    EXPECT_EQ(started, 3);
    reload.stop();
    clock.advance(1min);
    EXPECT_EQ(started, 3) << "stopped when the page hides";
}

TEST_F(LifecycleReloadTest, ReadsOnceForEachAnnouncementOfItsStoreAndAtOnceForANewStore)
{
    ProjectStore &own = *store;
    std::shared_ptr<ProjectStore> other = openStore();
    reload.start(store);
    EXPECT_EQ(started, 1);
    hub.post(ProjectStore::didChange, &own);
    hub.post(ProjectStore::didChange, &own);
    EXPECT_EQ(started, 3);
    hub.post(ProjectStore::didChange, other.get());
    EXPECT_EQ(started, 3) << "another store's announcement";
    clock.advance(5s);
    EXPECT_EQ(started, 4) << "the rhythm goes on unchanged beside the announcements";

    reload.setStore(store);
    EXPECT_EQ(started, 4) << "the same store does not restart";
    reload.setStore(other);
    EXPECT_EQ(started, 5) << "a new store is read at once";
    hub.post(ProjectStore::didChange, &own);
    EXPECT_EQ(started, 5);

    reload.setStore(nullptr);
    EXPECT_EQ(started, 6);
    hub.post(ProjectStore::didChange, &own);
    hub.post(ProjectStore::didChange, other.get());
    EXPECT_EQ(started, 8) << "with no store every store's announcement counts";
    clock.advance(5s);
    EXPECT_EQ(started, 9) << "one rhythm only, the new one";
}

TEST_F(LifecycleReloadTest, AnnouncementsDuringAnAnnouncedReadMakeOneReadAfterIt)
{
    ProjectStore &own = *store;
    reload.start(store);
    ASSERT_EQ(started, 1);
    holding = true;
    for (int write = 0; write < 10; ++write)
        hub.post(ProjectStore::didChange, &own);
    EXPECT_EQ(started, 2) << "one read for the first of a burst of writes";
    gates.back()->release();
    pump();
    EXPECT_EQ(started, 3) << "and one after it for the rest";
    gates.back()->release();
    pump();
    EXPECT_EQ(started, 3);
    holding = false;
    hub.post(ProjectStore::didChange, &own);
    EXPECT_EQ(started, 4) << "an announcement after the reads have ended reads at once";
}

} // namespace
} // namespace quorl::testing
