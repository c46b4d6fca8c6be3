#include "conversation_tools_fixture.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/test_edits.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "lifecycle/views/test_detail.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"
#include "support/failure_of.h"
#include "support/git_setup.h"
#include "support/wait_until.h"

#include <algorithm>

namespace quorl::testing {
namespace {

// Batches and runs through the project's real engine, whose test gates run
// each command as a child process in the project's git checkout.
class TestBatchRunsEngineTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        writeTestFile(project / "README.md", "# Shop\n");
        setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
        setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("First")});
        open();
    }
    ProjectTest addTest(const std::string &name, const std::string &command)
    {
        ProjectTest test = testRecord(name);
        test.command = command;
        return runTask(store().insert(test));
    }
    TestsSnapshot snapshot() { return runTask(TestsSnapshot::load(session->record(), clock.now())); }
    static const TestRow &row(const TestsSnapshot &snapshot, const ProjectTest &test)
    {
        return *std::find_if(snapshot.rows.begin(), snapshot.rows.end(),
                             [&](const TestRow &one) { return one.id == test.id; });
    }
    bool idle() const { return !batches.batches().contains(key); }

    const std::string key = project.string();
    TestBatchRuns batches;
    std::vector<std::string> reports;
};

TEST_F(TestBatchRunsEngineTest, ABatchRunsEachTestAsItsOwnGateAndStopsTheRunningOne)
{
    const ProjectTest pass = addTest("Pass", "exit 0");
    const ProjectTest held = addTest("Held", "while true; do sleep 0.02; done");
    const ProjectTest fail = addTest("Fail", "exit 1");
    const auto report = [this](const std::string &sentence) { reports.push_back(sentence); };
    batches.run({pass.id, held.id, fail.id}, key, session->actions(), report);

    ASSERT_TRUE(waitUntil([&] { return batches.isBusy(held.id, key) && !batches.isQueued(held.id, key); }));
    ASSERT_TRUE(waitUntil([&] { return row(snapshot(), held).running.has_value(); }))
        << "the held test's gate runs";
    TestsSnapshot during = snapshot();
    ASSERT_TRUE(row(during, pass).last);
    EXPECT_EQ(row(during, pass).last->outcome, TestRunOutcome::passed);
    EXPECT_EQ(row(during, fail).last, std::nullopt) << "it waits its turn";
    EXPECT_TRUE(batches.isQueued(fail.id, key));

    batches.stop({held.id}, key, session->actions(), report);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_TRUE(reports.empty()) << reports.front();

    const TestsSnapshot after = snapshot();
    ASSERT_TRUE(row(after, fail).last);
    EXPECT_EQ(row(after, fail).last->outcome, TestRunOutcome::failed);
    EXPECT_EQ(row(after, held).running, std::nullopt);
    std::vector<GateRun> gates = runTask(store().list<GateRun>());
    ASSERT_EQ(gates.size(), 3u) << "one test gate per test";
    for (const GateRun &gate : gates) {
        EXPECT_EQ(gate.kind, GateKind::test);
        EXPECT_EQ(gate.requestedBy, GateRequester::person);
    }
    EXPECT_EQ(gates[1].subjectID, held.id);
    EXPECT_EQ(gates[1].result, GateResult::aborted);
    EXPECT_EQ(gates[2].result, GateResult::red);
}

TEST_F(TestBatchRunsEngineTest, RunNowWordsTheGateThatRan)
{
    const ProjectTest pass = addTest("Pass", "exit 0");
    const ProjectTest fail = addTest("Fail", "exit 1");
    const std::shared_ptr<LifecycleActing> actions = session->actions();
    EXPECT_EQ(runTask(TestEdits::runNow(pass, actions, session->record())).outcome.rfind("passed ", 0), 0u);
    EXPECT_EQ(runTask(TestEdits::runNow(fail, actions, session->record())).outcome.rfind("failed ", 0), 0u);
}

// A project Quorl made is a repository with no commit until the person
// makes one; git's refusal of "HEAD" there told them to use "--".
TEST_F(TestBatchRunsEngineTest, RunNowBeforeTheFirstCommitSaysThereIsNoneAndRecordsNoRun)
{
    const ProjectTest pass = addTest("Pass", "exit 0");
    setUpGit(project, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--orphan"), QStringLiteral("fresh")});
    const std::shared_ptr<LifecycleActing> actions = session->actions();
    EXPECT_EQ(failureOf([&] { runTask(TestEdits::runNow(pass, actions, session->record())); }),
              "The test gate did not start: " + project.string()
                  + " has no commit yet for its tests to run on. Commit the project\u2019s files first.");
    EXPECT_TRUE(runTask(store().list<GateRun>()).empty());

    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("First")});
    EXPECT_EQ(runTask(TestEdits::runNow(pass, actions, session->record())).outcome.rfind("passed ", 0), 0u);
}

// Quorl's project setup edits the committed settings file, and the engine
// then counts no run of the checkout. One such run read "skipped" among the
// test's runs, "cut short" on its row and "never run" in its folder after
// the passes before it; it reads "stopped" in each, with the reason.
TEST_F(TestBatchRunsEngineTest, ARunFromTheListOverUncommittedEditsReadsStoppedInEveryPlace)
{
    const ProjectTest test = addTest("Greeting", "exit 0");
    const auto runFromTheList = [&] {
        clock.advance(std::chrono::seconds(1));
        batches.run({test.id}, key, session->actions(),
                    [this](const std::string &sentence) { reports.push_back(sentence); });
        EXPECT_TRUE(waitUntil([&] { return idle(); }));
    };
    runFromTheList();
    runFromTheList();
    writeTestFile(project / "README.md", "# Shop, edited\n");
    runFromTheList();
    EXPECT_TRUE(reports.empty()) << "the run ended; only its record tells of it";

    const std::string why = "Tests ran with uncommitted changes to tracked files (README.md), so this run does not count.";
    const TestDetail detail = runTask(TestDetail::load(test.id, session->record(), clock.now()));
    ASSERT_EQ(detail.runs.size(), 3u);
    EXPECT_EQ(detail.runs[0].result, "stopped");
    EXPECT_EQ(detail.runs[0].output, why) << "the reason stands beneath the run";
    EXPECT_EQ(detail.runs[1].result, "passed");
    const TestsSnapshot list = snapshot();
    const TestRow &listed = row(list, test);
    ASSERT_TRUE(listed.last);
    EXPECT_EQ(listed.last->because, why) << "the list's tooltip";
    const TestLast last = testLast(listed, batches, key);
    EXPECT_EQ(last.tone, TestLast::Tone::flaky);
    EXPECT_TRUE(last.text.ends_with(" \u00b7 stopped")) << last.text;
    EXPECT_EQ(folderLast({&listed}, [](const QUuid &) { return false; }), (TestLast{TestLast::Tone::flaky, "1 stopped"}))
        << "a test that passed before is no test never run";
}

// The engine counts no run over uncommitted edits to tracked files and
// says so only in its warning: the popout shows that sentence beside
// "stopped", through the reloads the run's writes cause, until a run on a
// clean checkout.
TEST_F(TestBatchRunsEngineTest, RunNowOverUncommittedEditsSaysWhyItStoppedUntilTheNextRun)
{
    const ProjectTest test = addTest("Pass", "exit 0");
    TestPopout popout(*session, session->record(), test.id, std::nullopt, false, TestPopout::Hooks{});
    popout.resize(1180, 820);
    popout.show();
    ASSERT_TRUE(waitUntil([&] { return popout.detail().has_value(); }));
    const auto runNow = [&] {
        popout.runNow();
        EXPECT_TRUE(popout.running());
        EXPECT_TRUE(waitUntil([&] { return !popout.running(); }));
        return popout.runText().value_or("");
    };

    EXPECT_EQ(runNow().rfind("passed ", 0), 0u);
    EXPECT_EQ(popout.errorLine(), std::nullopt) << "a green run on a clean checkout says no more";

    writeTestFile(project / "README.md", "# Shop, edited\n");
    const std::string stopped = runNow();
    EXPECT_EQ(stopped.rfind("stopped ", 0), 0u) << stopped;
    const QString why = QStringLiteral(
        "Tests ran with uncommitted changes to tracked files (README.md), so this run does not count.");
    EXPECT_EQ(popout.errorLine(), why) << popout.error().value_or("");

    ProjectTest renamed = *runTask(store().fetch<ProjectTest>(test.id));
    renamed.name = "Pass again";
    runTask(store().update(renamed));
    ASSERT_TRUE(waitUntil([&] { return popout.detail() && popout.detail()->test.name == "Pass again"; }));
    EXPECT_EQ(popout.errorLine(), why) << "a reload keeps the reason with the run text";
    EXPECT_EQ(popout.runText(), stopped);

    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("Edit")});
    EXPECT_EQ(runNow().rfind("passed ", 0), 0u);
    EXPECT_EQ(popout.errorLine(), std::nullopt) << "the next run drops the last one's reason";
}

} // namespace
} // namespace quorl::testing
