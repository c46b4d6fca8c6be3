#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"

#include "overview_fixture.h"

#include "core/quorl_error.h"
#include "record/store_session.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace quorl::testing {
namespace {

// Holds an overview read until the test lets it finish, so loads can end
// in any order.
struct HeldRead {
    struct Awaiter {
        HeldRead *held;
        bool await_ready() const { return held->released; }
        void await_suspend(std::coroutine_handle<> handle) { held->waiting = handle; }
        void await_resume() {}
    };
    std::coroutine_handle<> waiting;
    bool released = false;
    // What the read gives: an overview with these warnings, or this error.
    std::vector<std::string> warnings;
    std::optional<std::string> error;

    void release()
    {
        released = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

class OverviewModel : public OverviewTest {
protected:
    OverviewModel()
    {
        QObject::connect(&model, &LifecycleLoading::published, [this] { ++published; });
    }

    static QCoro::Task<LifecycleOverview> heldRead(std::shared_ptr<HeldRead> held)
    {
        co_await HeldRead::Awaiter{held.get()};
        if (held->error)
            throw QuorlError(*held->error);
        LifecycleOverview overview;
        overview.warnings = held->warnings;
        co_return overview;
    }
    std::shared_ptr<HeldRead> hold(std::vector<std::string> warnings, std::optional<std::string> error = {})
    {
        auto held = std::make_shared<HeldRead>();
        held->warnings = std::move(warnings);
        held->error = std::move(error);
        reads.push_back(held);
        return held;
    }

    std::vector<std::shared_ptr<HeldRead>> reads;
    std::size_t next = 0;
    LifecycleOverviewModel model{clock, [this](std::shared_ptr<ProjectStore>, Date) { return heldRead(reads.at(next++)); }};
    int published = 0;
};

TEST_F(OverviewModel, OnlyTheNewestLoadPublishes)
{
    auto older = hold({"older"});
    auto newer = hold({"newer"});
    QCoro::Task<void> first = model.load(store);
    QCoro::Task<void> second = model.load(store);
    newer->release();
    runTask(std::move(second));
    EXPECT_EQ(model.overview().warnings, std::vector<std::string>{"newer"});
    older->release();
    runTask(std::move(first));
    EXPECT_EQ(model.overview().warnings, std::vector<std::string>{"newer"}) << "an older load finishing last is dropped";

    // A late failure of an older load shows no issue either.
    auto failing = hold({}, "The disk is gone.");
    auto good = hold({"newer"});
    QCoro::Task<void> stale = model.load(store);
    QCoro::Task<void> current = model.load(store);
    good->release();
    runTask(std::move(current));
    failing->release();
    runTask(std::move(stale));
    EXPECT_EQ(model.issue(), std::nullopt);
    EXPECT_EQ(model.overview().warnings, std::vector<std::string>{"newer"});
}

TEST_F(OverviewModel, AFailureKeepsTheOverviewAndAnEqualOneClearsTheIssue)
{
    hold({"first"})->release();
    runTask(model.load(store));
    model.setPeek(QUuid::createUuid());
    const std::optional<QUuid> peek = model.peek();

    hold({}, "The disk is gone.")->release();
    runTask(model.load(store));
    EXPECT_EQ(model.issue(), "The record could not be read: The disk is gone.");
    EXPECT_EQ(model.overview().warnings, std::vector<std::string>{"first"});
    EXPECT_EQ(model.peek(), peek);

    const int before = published;
    hold({"first"})->release();
    runTask(model.load(store));
    EXPECT_EQ(model.issue(), std::nullopt);
    EXPECT_EQ(published, before + 1) << "only the cleared issue is announced, not an equal overview";

    // Closing the project empties everything, the peek too.
    hold({}, "Locked.")->release();
    runTask(model.load(store));
    runTask(model.load(nullptr));
    EXPECT_EQ(model.overview(), LifecycleOverview{});
    EXPECT_EQ(model.issue(), std::nullopt);
    EXPECT_EQ(model.peek(), std::nullopt);
    EXPECT_EQ(next, reads.size()) << "no read without a store";
}

TEST_F(OverviewModel, ReadsTheRealRecordAndShowsItsReadError)
{
    LifecycleOverviewModel real(clock, log);
    addInput(InputKind::signOff, addItem("Offline mode").id);
    runTask(real.load(store));
    EXPECT_EQ(real.overview().needsYou.size(), 1u);
    EXPECT_EQ(real.issue(), std::nullopt);

    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE housekeeping"); }));
    runTask(real.load(store));
    ASSERT_TRUE(real.issue());
    EXPECT_EQ(real.issue()->rfind("The record could not be read: ", 0), 0u) << *real.issue();
    EXPECT_EQ(real.overview().needsYou.size(), 1u);
}

} // namespace
} // namespace quorl::testing
