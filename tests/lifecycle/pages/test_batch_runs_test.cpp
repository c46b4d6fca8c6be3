#include "conversations/recording_actions.h"
#include "lifecycle/models/test_batch_runs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Batch = TestBatchRuns::Batch;

class TestBatchRunsTest : public ::testing::Test {
protected:
    TestBatchRunsTest()
    {
        acting->holdingRuns = true;
        QObject::connect(&batches, &TestBatchRuns::batchesChanged, [this] {
            const auto entry = batches.batches().find(project);
            changes.push_back(entry == batches.batches().end() ? std::nullopt : std::optional<Batch>(entry->second));
        });
    }
    ~TestBatchRunsTest() override
    {
        // A held run goes on so that its loop can end with the test.
        acting->holdingRuns = false;
        while (!acting->heldRuns.empty()) {
            acting->finishRun();
            settle();
        }
    }

    // The loop steps that were posted to the event loop run.
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
    void run(const std::vector<QUuid> &tests, const std::string &key = "/home/ann/shop")
    {
        batches.run(tests, key, acting, [this](const std::string &sentence) { reports.push_back(sentence); });
    }
    void stop(const std::set<QUuid> &tests, const std::string &key = "/home/ann/shop")
    {
        batches.stop(tests, key, acting, [this](const std::string &sentence) { reports.push_back(sentence); });
    }
    std::optional<Batch> entry() const
    {
        const auto found = batches.batches().find(project);
        return found == batches.batches().end() ? std::nullopt : std::optional<Batch>(found->second);
    }
    void finish()
    {
        acting->finishRun();
        settle();
    }

    const std::string project = "/home/ann/shop";
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    TestBatchRuns batches;
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    std::vector<std::string> reports;
    std::vector<std::optional<Batch>> changes;
};

TEST_F(TestBatchRunsTest, TestsRunOneAfterAnotherThroughOneLoop)
{
    run({a, b});
    EXPECT_EQ(entry(), (Batch{{a, b}, std::nullopt})) << "queued before the loop begins";
    EXPECT_TRUE(acting->runs.empty());
    settle();
    EXPECT_EQ(entry(), (Batch{{b}, a}));
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a}));
    EXPECT_FALSE(batches.isQueued(a, project));
    EXPECT_TRUE(batches.isBusy(a, project));
    EXPECT_TRUE(batches.isQueued(b, project));
    EXPECT_FALSE(batches.isBusy(a, "/home/ann/other"));

    run({b, c});
    run({a});
    settle();
    EXPECT_EQ(entry(), (Batch{{b, c}, a})) << "a waiting or running test is never queued twice";
    EXPECT_EQ(acting->heldRuns.size(), 1u) << "no second loop";

    finish();
    EXPECT_EQ(entry(), (Batch{{c}, b}));
    finish();
    finish();
    EXPECT_EQ(entry(), std::nullopt);
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a, b, c}));
    EXPECT_FALSE(batches.isBusy(c, project));
    EXPECT_TRUE(reports.empty());

    const std::vector<std::optional<Batch>> firstSteps(changes.begin(), changes.begin() + 3);
    EXPECT_EQ(firstSteps, (std::vector<std::optional<Batch>>{Batch{{a, b}, std::nullopt}, Batch{{b}, std::nullopt},
                                                             Batch{{b}, a}}))
        << "every change is announced, taking a test off the queue before making it current";
    EXPECT_EQ(changes.back(), std::nullopt);
}

// The project's record opens again while a test runs: the page's actions
// are then the new engine's, and what runs after goes through them, not
// through the stopped engine's, which would refuse every run.
TEST_F(TestBatchRunsTest, TestsAfterTheRecordOpenedAgainRunThroughItsNewActions)
{
    run({a, b});
    settle();
    ASSERT_EQ(acting->runs, (std::vector<QUuid>{a}));
    const auto reopened = std::make_shared<RecordingActions>();
    reopened->holdingRuns = true;
    std::vector<std::string> reportedAfter;
    batches.run({c}, project, reopened, [&](const std::string &sentence) { reportedAfter.push_back(sentence); });
    finish();
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a})) << "nothing more goes to the stopped engine";
    EXPECT_EQ(reopened->runs, (std::vector<QUuid>{b}));
    reopened->holdingRuns = false;
    reopened->finishRun();
    settle();
    EXPECT_EQ(reopened->runs, (std::vector<QUuid>{b, c}));
    EXPECT_EQ(entry(), std::nullopt);
    EXPECT_TRUE(reports.empty() && reportedAfter.empty());
}

TEST_F(TestBatchRunsTest, AnEmptyRunOnAnIdleProjectEndsAtOnce)
{
    run({});
    EXPECT_EQ(entry(), (Batch{{}, std::nullopt}));
    settle();
    EXPECT_EQ(entry(), std::nullopt);
    EXPECT_TRUE(acting->runs.empty());
}

TEST_F(TestBatchRunsTest, StoppingQueuedTestsDropsThemAndLeavesTheRunningOne)
{
    run({a, b, c});
    settle();
    stop({b});
    EXPECT_EQ(entry(), (Batch{{c}, a}));
    settle();
    EXPECT_TRUE(acting->epicCalls.empty()) << "no cancel for a test that only waited";
    finish();
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a, c}));
}

TEST_F(TestBatchRunsTest, StoppingTheRunningTestCancelsItsGateAndTheLoopGoesOn)
{
    run({a, b});
    settle();
    stop({a});
    settle();
    EXPECT_EQ(acting->epicCalls, (std::vector<RecordingActions::EpicCall>{{"cancelGate", a, std::nullopt}}));
    EXPECT_EQ(entry(), (Batch{{b}, a})) << "the loop clears the current test when its run returns";
    finish();
    EXPECT_EQ(entry(), (Batch{{}, b}));
}

TEST_F(TestBatchRunsTest, StoppingAnIdleProjectDoesNothing)
{
    stop({a});
    settle();
    EXPECT_TRUE(acting->epicCalls.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(TestBatchRunsTest, FailuresAreReportedAndTheLoopGoesOn)
{
    acting->holdingRuns = false;
    acting->runRefusals[a] = "The test could not start.";
    run({a, b, c});
    settle();
    EXPECT_EQ(reports, (std::vector<std::string>{"The test could not start."}));
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a, b, c}));
    EXPECT_EQ(entry(), std::nullopt);
}

TEST_F(TestBatchRunsTest, AFailedCancelIsReportedAndTheQueueChangeStays)
{
    acting->refusal = "No gate of this test runs.";
    run({a, b});
    settle();
    stop({a, b});
    settle();
    EXPECT_EQ(reports, (std::vector<std::string>{"No gate of this test runs."}));
    EXPECT_EQ(entry(), (Batch{{}, a}));
}

TEST_F(TestBatchRunsTest, ProjectsRunTheirBatchesSideBySide)
{
    run({a});
    run({a}, "/home/ann/other");
    settle();
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{a, a}));
    EXPECT_TRUE(batches.isBusy(a, "/home/ann/other"));
    EXPECT_TRUE(batches.isBusy(a, project));
}

} // namespace
} // namespace quorl::testing
