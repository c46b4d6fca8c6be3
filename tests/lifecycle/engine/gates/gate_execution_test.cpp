#include "gate_fixture.h"

#include "lifecycle/engine/gates/gate_checkout_state.h"
#include "lifecycle/engine/lifecycle_slots.h"
#include "lifecycle/views/test_detail.h"
#include "record/types/gate_run_test.h"
#include "record/queries/proof_queries.h"

#include "support/failure_of.h"
#include "support/small_disk.h"
#include "support/wait_until.h"

#include <QTcpServer>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GateExecutionTest : public GateFixture {
protected:
    Item story = add(itemRecord("Basket", Resolution::story), "51");
};

TEST_F(GateExecutionTest, RunsRetriesAndSummarisesEachTest)
{
    const std::string once = (scratch / "tried").string();
    const ProjectTest passes = approvedTest("Unit", "echo unit");
    const ProjectTest flaky = approvedTest("Flaky", "test -f " + once + " || { touch " + once + "; exit 1; }");
    const ProjectTest fails = approvedTest("Broken", "echo broken; exit 3");
    const ProjectTest counted = approvedTest("Smoke", "exit 9");
    const ProjectTest standing = approvedTest("Lint", "exit 9");
    GatePlan plan = storyPlan(story.id, {passes, flaky, fails});
    plan.counted = {GatePlan::Counted{counted, "Cart"}};
    plan.standing = {standing};
    plan.failedHere = {passes.id};
    plan.warnings = {"carried from the start"};
    const GateRun run = recordedRun(GateKind::story, story.id, head());

    const GateOutcome outcome = execute(plan, run);

    const fs::path folder = engine->gateLogFolder(run.id);
    EXPECT_EQ(folder, store->url().parent_path() / "logs" / "gates" / idText(run.id));
    ASSERT_EQ(outcome.tests.size(), 4u);
    const struct {
        std::string name;
        TestResult result;
        bool reran;
        std::optional<std::string> log;
    } expected[] = {
        {"Smoke", TestResult::passed, false, std::nullopt},
        {"Unit", TestResult::passed, true, "1-unit-" + idText(passes.id).substr(0, 6) + ".log"},
        {"Flaky", TestResult::passed, true, "2-flaky-" + idText(flaky.id).substr(0, 6) + "-again.log"},
        {"Broken", TestResult::failed, true, "3-broken-" + idText(fails.id).substr(0, 6) + "-again.log"},
    };
    for (std::size_t i = 0; i < outcome.tests.size(); ++i) {
        const GateOutcome::Test &entry = outcome.tests[i];
        EXPECT_EQ(entry.test.name, expected[i].name);
        EXPECT_EQ(entry.outcome.result, expected[i].result) << expected[i].name;
        EXPECT_EQ(entry.outcome.reran, expected[i].reran) << expected[i].name;
        EXPECT_EQ(entry.log, expected[i].log ? std::optional(folder / *expected[i].log) : std::nullopt);
        EXPECT_EQ(entry.outcome.durationMs.has_value(), expected[i].log.has_value()) << expected[i].name;
    }
    EXPECT_TRUE(fs::exists(folder / ("2-flaky-" + idText(flaky.id).substr(0, 6) + ".log")));
    EXPECT_EQ(outcome.run.result, GateResult::red);
    EXPECT_EQ(outcome.run.logPath, (folder / "gate.log").string());
    EXPECT_EQ(outcome.standing, std::vector<ProjectTest>{standing});

    const auto ms = [](const GateOutcome::Test &entry) { return std::to_string(*entry.outcome.durationMs) + " ms"; };
    EXPECT_EQ(read(folder / "gate.log"),
              "story gate on " + run.commitSHA + "\n"
                  + "passed\t-\tSmoke\tcounted from the story gate of \u2018Cart\u2019 on the same tree\n"
                  + "passed\t" + ms(outcome.tests[1]) + "\tUnit\t" + outcome.tests[1].log->string() + "\n"
                  + "passed\t" + ms(outcome.tests[2]) + "\tFlaky\t" + outcome.tests[2].log->string() + "\n"
                  + "failed\t" + ms(outcome.tests[3]) + "\tBroken\t" + outcome.tests[3].log->string() + "\n"
                  + "standing\t-\tLint\tpassed in an earlier run of this gate");

    const std::vector<std::string> warnings{"carried from the start", "Tests red in the story gate: Broken."};
    EXPECT_EQ(outcome.warnings, warnings);
    EXPECT_EQ(warningsOn(story.id), warnings);
    const auto rows = runTask(store->perform([&](StoreSession &session) { return testsOfGateRun(session, run.id); }));
    EXPECT_EQ(rows.size(), 4u);
}


// The record keeps only a run's result; what the person reads of a failure
// comes from the logs the gate left.
TEST_F(GateExecutionTest, AFailedRunShowsItsLastOutputWithItsExitStatusAndEveryRunItsLog)
{
    const ProjectTest passes = approvedTest("Unit", "echo unit");
    const ProjectTest fails = approvedTest("Broken", "for n in 1 2 3 4 5 6 7 8; do echo line $n; done; exit 3");
    const GateRun run = recordedRun(GateKind::story, story.id, head());
    const GateOutcome outcome = execute(storyPlan(story.id, {passes, fails}), run);
    ASSERT_EQ(outcome.tests.size(), 2u);

    const TestDetail broken = runTask(TestDetail::load(fails.id, store, clock.now()));
    ASSERT_EQ(broken.runs.size(), 1u);
    EXPECT_EQ(broken.runs.front().result, "failed");
    EXPECT_EQ(broken.runs.front().log, outcome.tests[1].log);
    EXPECT_EQ(broken.runs.front().output,
              "line 4\nline 5\nline 6\nline 7\nline 8\nQuorl: the command ended with exit status 3.");

    const TestDetail unit = runTask(TestDetail::load(passes.id, store, clock.now()));
    ASSERT_EQ(unit.runs.size(), 1u);
    EXPECT_EQ(unit.runs.front().log, outcome.tests[0].log);
    EXPECT_EQ(unit.runs.front().output, "") << "a passing run shows no output";
}
TEST_F(GateExecutionTest, TellsEachTestWhereAndWhoItIs)
{
    fs::create_directories(projectRoot / "apps" / "web");
    const std::string listing = "pwd -P >> " + (scratch / "folders").string() + "; echo \"[$QUORL_ENV_INDEX]["
                                + "$QUORL_ENV_BRANCH][${QUORL_ENV_PORTS-unset}][$QUORL_ENV_PATH]\" >> "
                                + (scratch / "identity").string();
    const GatePlan plan = storyPlan(story.id, {approvedTest("Root", listing),
                                               approvedTest("Relative", listing, std::nullopt, "apps/web"),
                                               approvedTest("Absolute", listing, std::nullopt, scratch.string())});
    const GateOutcome outcome = execute(plan, recordedRun(GateKind::story, story.id, head()));

    EXPECT_EQ(outcome.run.result, GateResult::green);
    const std::string root = fs::canonical(projectRoot).string();
    EXPECT_EQ(read(scratch / "folders"),
              root + "\n" + root + "/apps/web\n" + fs::canonical(scratch).string() + "\n");
    const std::string identity = "[0][][unset][" + projectRoot.string() + "]\n";
    EXPECT_EQ(read(scratch / "identity"), identity + identity + identity);
}

TEST_F(GateExecutionTest, ARunThatNoLongerProvesItsCommitEndsAborted)
{
    const struct {
        std::string name;
        std::function<std::string(const fs::path &)> during;
        std::string warning;
    } cases[] = {
        {"tracked edit",
         [](const fs::path &root) {
             return "printf more >> " + (root / "README.md").string() + "; printf new > "
                    + (root / "untracked.txt").string();
         },
         "Tests ran with uncommitted changes to tracked files (README.md), so this run does not count."},
        {"moved head",
         [](const fs::path &root) {
             return "cd " + root.string() + " && git -c user.name=A -c user.email=a@b commit -q "
                    "--allow-empty -m moved";
         },
         "Tests ran on an earlier commit ("},
    };
    for (const auto &change : cases) {
        const GatePlan plan =
            storyPlan(story.id, {approvedTest(change.name, change.during(projectRoot)), approvedTest("Next", "exit 0")});
        const std::string started = head();
        const GateOutcome outcome = execute(plan, recordedRun(GateKind::story, story.id, started));

        EXPECT_EQ(outcome.run.result, GateResult::aborted) << change.name;
        ASSERT_EQ(outcome.tests.size(), 2u);
        EXPECT_EQ(outcome.tests[0].outcome.result, TestResult::passed) << change.name;
        EXPECT_EQ(outcome.tests[1].outcome.result, TestResult::skipped) << change.name;
        ASSERT_EQ(outcome.warnings.size(), 1u) << change.name;
        EXPECT_TRUE(outcome.warnings[0].starts_with(change.warning)) << outcome.warnings[0];
        if (change.name == "moved head") {
            EXPECT_EQ(outcome.warnings[0], "Tests ran on an earlier commit (" + started.substr(0, 7)
                                               + ") than the checkout\u2019s head (" + head().substr(0, 7) + ").");
        }
        git(projectRoot, {"checkout", "-q", "--", "README.md"});
    }
}

TEST_F(GateExecutionTest, UncommittedChangesNameAtMostFivePaths)
{
    using namespace std::string_literals;
    EXPECT_EQ(GateCheckoutState::changedPaths(" M a.txt\0M  b c.txt\0R  new.txt\0old.txt\0 D gone\0"s),
              (std::vector<std::string>{"a.txt", "b c.txt", "new.txt", "gone"}));
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        commit(name, "1");
    const std::string edit = "cd " + projectRoot.string() + " && for f in a b c d e f; do echo 2 > $f; done";
    const GateOutcome outcome =
        execute(storyPlan(story.id, {approvedTest("Edits", edit)}), recordedRun(GateKind::story, story.id, head()));
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"Tests ran with uncommitted changes to tracked files (a, b, "
                                                         "c, d, e), so this run does not count."});
}

// Git's status lines quote such names in escapes ("caf\303\251.txt"), which
// the person would read as the file's name.
TEST_F(GateExecutionTest, UncommittedChangesNameTheFilesAsTheyAreNamed)
{
    const std::vector<std::string> names{"caf\u00e9.txt", "say \"hi\"", "tab\tname"};
    std::string edit = "cd " + projectRoot.string();
    for (const std::string &name : names) {
        commit(name, "1");
        edit += " && printf 2 > '" + name + "'";
    }
    const GateOutcome outcome =
        execute(storyPlan(story.id, {approvedTest("Edits", edit)}), recordedRun(GateKind::story, story.id, head()));
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"Tests ran with uncommitted changes to tracked files (caf\u00e9"
                                                         ".txt, say \"hi\", tab\tname), so this run does not count."});
}

TEST_F(GateExecutionTest, ATestThatEndsFreesTheServerItLeftBehind)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const std::string ready = (scratch / "ready").string();
    const std::string server = "python3 -c 'import socket,time; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, "
                               "socket.SO_REUSEADDR, 1); s.bind((\"127.0.0.1\", "
                               + std::to_string(port) + ")); s.listen(); open(\"" + ready
                               + "\", \"w\").close(); time.sleep(600)' & while [ ! -f " + ready
                               + " ]; do sleep 0.05; done";
    const GateOutcome outcome =
        execute(storyPlan(story.id, {approvedTest("Server", server)}), recordedRun(GateKind::story, story.id, head()));

    EXPECT_EQ(outcome.run.result, GateResult::green);
    EXPECT_TRUE(fs::exists(ready));
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

// The summary that cannot be written ends the run aborted, and the person
// is told why: a full disk had read as a write that failed for no reason.
TEST_F(GateExecutionTest, ASummaryThatCannotBeWrittenAbortsTheRunSayingWhy)
{
    {
        SCOPED_TRACE("a folder where the summary goes");
        const GateRun run = recordedRun(GateKind::story, story.id, head());
        const fs::path summary = engine->gateLogFolder(run.id) / "gate.log";
        fs::create_directories(summary);
        EXPECT_EQ(failureOf([&] { execute(storyPlan(story.id, {approvedTest("Smoke", "exit 0")}), run); }),
                  "Quorl could not write " + summary.string() + ": Is a directory.");
        EXPECT_EQ(runTask(store->fetch<GateRun>(run.id))->result, GateResult::aborted);
    }
    const GateRun run = recordedRun(GateKind::story, story.id, head());
    const fs::path folder = engine->gateLogFolder(run.id);
    const SmallDisk disk(folder, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A full disk is a small tmpfs, which only root can mount.";
    disk.fill();
    EXPECT_EQ(failureOf([&] { execute(storyPlan(story.id, {approvedTest("Smoke", "exit 0")}), run); }),
              "Quorl could not write " + (folder / "gate.log").string() + ": No space left on device.");
    EXPECT_EQ(runTask(store->fetch<GateRun>(run.id))->result, GateResult::aborted);
}

TEST_F(GateExecutionTest, ACancelledGateSkipsTheRestAndEndsAborted)
{
    const std::string fifo = (scratch / "hold").string();
    ASSERT_EQ(::system(("mkfifo " + fifo).c_str()), 0);
    const GatePlan plan = storyPlan(story.id, {approvedTest("First", "exit 0"), approvedTest("Held", "cat " + fifo),
                                               approvedTest("Third", "exit 0")});
    const GateRun run = recordedRun(GateKind::story, story.id, head());
    CancellationSource cancel;
    std::optional<GateOutcome> outcome;
    auto running = [&]() -> QCoro::Task<void> { outcome = co_await engine->execute(plan, run, cancel.token()); };
    auto task = running();
    // The held test waits on the pipe; the cancel lands while it runs.
    const fs::path held = engine->gateLogFolder(run.id) / ("2-held-" + idText(plan.tests[1].id).substr(0, 6) + ".log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(held); }));
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));

    EXPECT_EQ(outcome->run.result, GateResult::aborted);
    ASSERT_EQ(outcome->tests.size(), 3u);
    EXPECT_EQ(outcome->tests[0].outcome.result, TestResult::passed);
    EXPECT_EQ(outcome->tests[1].outcome.result, TestResult::failed);
    EXPECT_FALSE(outcome->tests[1].outcome.reran);
    EXPECT_EQ(outcome->tests[2].outcome.result, TestResult::skipped);
    EXPECT_TRUE(outcome->warnings.empty());
    const std::string log = read(engine->gateLogFolder(run.id) / "gate.log");
    EXPECT_TRUE(log.ends_with("\nskipped\t-\tThird\t")) << log;
}

} // namespace
} // namespace quorl::testing
