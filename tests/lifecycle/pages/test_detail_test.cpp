#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "lifecycle/views/test_detail.h"
#include "record/operations/finding_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/project_store.h"
#include "support/failure_of.h"
#include "test_record_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class TestDetailTest : public TestRecordFixture {
protected:
    TestDetail load(const QUuid &test) { return runTask(TestDetail::load(test, store, now)); }

    static LifecycleFact fact(std::string label, std::string text, bool muted = false,
                              std::optional<std::string> note = std::nullopt)
    {
        LifecycleFact made;
        made.label = std::move(label);
        made.text = std::move(text);
        made.muted = muted;
        made.note = std::move(note);
        made.mono = made.label == "Command";
        return made;
    }
    static const LifecycleFact &factOf(const TestDetail &detail, const std::string &label)
    {
        for (const LifecycleFact &one : detail.facts)
            if (one.label == label)
                return one;
        throw std::runtime_error("no fact " + label);
    }
};

TEST_F(TestDetailTest, AMissingOrDeletedTestIsNoLongerInTheRecord)
{
    const ProjectTest deleted = addTest("Login");
    remove<ProjectTest>(deleted.id);
    for (const QUuid &id : {QUuid::createUuid(), deleted.id})
        EXPECT_EQ(failureOf([&] { load(id); }), "This test is no longer in the record.");
}

TEST_F(TestDetailTest, ADiscoveredTestShowsHowItWasAddedAndGuessesItsScopes)
{
    ProjectTest test = addTest("Found", TestStatus::discovered);
    test.proves.reset();
    test = runTask(store->update(test));
    const Scope web = addScope("Web", ScopeKind::app);
    const Scope admin = addScope("Admin", ScopeKind::app);
    link(test, web);
    link(test, admin);
    select(addWorkedStory("Pay by card"), test);

    const TestDetail detail = load(test.id);
    const std::vector<LifecycleFact> expected{
        fact("Command", "run Found"),
        fact("Proves", "", true),
        fact("Apps", "Admin \u00b7 Web", false, "\u00b7 a guess"),
        fact("Features", "", true),
        fact("Gates", "", true),
        fact("Added", "The project manager \u00b7 " + LifecycleClock::format(test.createdAt, QStringLiteral("d MMM"))),
        fact("Runs", "0"),
    };
    EXPECT_EQ(detail.facts, expected);
    EXPECT_TRUE(detail.selectedBy.empty()) << "only an approved test reads what selects it";
    EXPECT_EQ(detail.scopes, (std::vector<QUuid>{admin.id, web.id}));
    EXPECT_EQ(detail.test, test);
}

TEST_F(TestDetailTest, AnApprovedTestShowsItsGatesLimitsMedianAndLastFailure)
{
    ProjectTest test = addTest("Login");
    test.cwd = "web";
    test.atOnce = 2;
    test = runTask(store->update(test));
    const Scope search = addScope("Search", ScopeKind::feature);
    link(test, search);
    addRun(test, daysAgo(45), TestResult::failed, 3000);
    addRun(test, daysAgo(2), TestResult::passed, 1200);
    addRun(test, secondsAgo(600), TestResult::passed, 1500);
    const Item story = addWorkedStory("Sign in");
    select(story, test);

    const TestDetail detail = load(test.id);
    const std::vector<LifecycleFact> expected{
        fact("Command", "run Login"),
        fact("Proves", "it works"),
        fact("Apps", "", true),
        fact("Features", "Search"),
        fact("Gates", "Story \u00b7 Phase \u00b7 Release"),
        fact("Runs in", "web"),
        fact("At once", "2"),
        fact("Median", LifecycleClock::run(1.35)),
        fact("Runs", "2 in 30 days"),
        fact("Last failure", LifecycleClock::when(daysAgo(45), now)),
    };
    EXPECT_EQ(detail.facts, expected) << "the last failure is looked for over every run, not the window only";
    EXPECT_EQ(detail.runs.size(), 2u) << "the old failure has no run line";
    ASSERT_EQ(detail.selectedBy.size(), 1u);
    EXPECT_EQ(detail.selectedBy[0].subject, story.id);
}

TEST_F(TestDetailTest, AnApprovedTestWithoutRunsOrLinksFallsBack)
{
    struct Case {
        const char *name;
        std::optional<std::int64_t> expectedMs;
        bool trimmed;
        TestStatus status;
        LifecycleFact median;
    };
    const std::vector<Case> cases{
        {"expected length", 90'000, false, TestStatus::approved, fact("Median", LifecycleClock::run(90))},
        {"nothing known", std::nullopt, true, TestStatus::approved, fact("Median", "", true)},
        {"retired", std::nullopt, false, TestStatus::retired, fact("Median", "", true)},
    };
    for (const Case &one : cases) {
        ProjectTest test = addTest(one.name, one.status);
        test.expectedMs = one.expectedMs;
        test = runTask(store->update(test));
        if (one.trimmed)
            select(addWorkedStory("Trimmed"), test, false);
        const TestDetail detail = load(test.id);
        EXPECT_EQ(factOf(detail, "Gates"), fact("Gates", "Release")) << one.name;
        EXPECT_EQ(factOf(detail, "Runs in"), fact("Runs in", "The worktree")) << one.name;
        EXPECT_EQ(factOf(detail, "At once"), fact("At once", "No limit", true)) << one.name;
        EXPECT_EQ(factOf(detail, "Median"), one.median) << one.name;
        EXPECT_EQ(factOf(detail, "Runs"), fact("Runs", "0 in 30 days")) << one.name;
        EXPECT_EQ(factOf(detail, "Last failure"), fact("Last failure", "Never")) << one.name;
        EXPECT_TRUE(detail.selectedBy.empty()) << one.name;
        EXPECT_TRUE(detail.runs.empty()) << one.name;
    }
}

TEST_F(TestDetailTest, RunLinesPutRunningGatesFirstThenRecentRunsWithTheirTones)
{
    const ProjectTest test = addTest("Login");
    const Item story = add(itemRecord("Sign in", Resolution::story));
    select(story, test);
    const GateRun storyGate = addGate(GateKind::story, story.id, daysAgo(3), GateResult::red, GateRequester::person);
    const GateRunTest failed = addResult(storyGate, test, TestResult::failed, 65'000);
    const GateRunTest skipped = addRun(test, daysAgo(2), TestResult::skipped, std::nullopt);
    const GateRunTest flaky = addRun(test, daysAgo(1), TestResult::passed, 42'400, true);
    const GateRunTest passed = addRun(test, secondsAgo(3600), TestResult::passed, 900);
    const GateRun running = addGate(GateKind::story, story.id, secondsAgo(125), std::nullopt, GateRequester::developer);

    const TestDetail detail = load(test.id);
    using Tone = LifecycleRunLine::Tone;
    const std::vector<LifecycleRunLine> expected{
        {running.id, LifecycleClock::when(secondsAgo(125), now), "Sign in", "story gate", LifecycleClock::span(125, true),
         "running", Tone::blue, {}, {}},
        {passed.id, LifecycleClock::when(secondsAgo(3600), now), "Login", "run now", LifecycleClock::run(0.9), "passed",
         Tone::good, {}, {}},
        {flaky.id, LifecycleClock::when(daysAgo(1), now), "Login", "run now", LifecycleClock::run(42.4), "flaky",
         Tone::warn, {}, {}},
        {skipped.id, LifecycleClock::when(daysAgo(2), now), "Login", "run now", "\u2014", "skipped", Tone::plain, {}, {}},
        {failed.id, LifecycleClock::when(daysAgo(3), now), "Sign in", "asked", LifecycleClock::run(65), "failed",
         Tone::bad, {}, {}},
    };
    EXPECT_EQ(detail.runs, expected);
    EXPECT_EQ(factOf(detail, "Last failure").text, LifecycleClock::when(daysAgo(1), now) + " \u00b7 flaky")
        << "a pass on a rerun is the newest failure";
}

// A run a killed Quorl cut short left no result of its tests: the Tests
// page said "never" and "None yet", though the record holds the run and its
// warning.
TEST_F(TestDetailTest, ARunCutShortByAStopIsShownWithItsWarning)
{
    const ProjectTest test = addTest("Login");
    const ProjectTest other = addTest("Logout");
    addRun(test, daysAgo(1), TestResult::passed, 900);
    // Settled as the next start settles it: ended and warned of at once.
    const GateRun stopped = addGate(GateKind::test, test.id, secondsAgo(600), std::nullopt);
    const std::string warning = "The test gate started 10:50 was cut short when Quorl stopped; nothing is running it "
                                "now. Run it again.";
    runTask(store->transaction([&](StoreSession &session) {
        finishGate(session, stopped.id, GateResult::aborted, {}, std::nullopt);
        warn(session, EventSubjectKind::test, test.id, warning, std::string("abc1234"));
    }));
    // One the person stopped has no warning, and counts nothing.
    addGate(GateKind::test, other.id, secondsAgo(500), GateResult::aborted);

    const TestDetail detail = load(test.id);
    ASSERT_EQ(detail.runs.size(), 2u);
    EXPECT_EQ(detail.runs[0], (LifecycleRunLine{stopped.id, LifecycleClock::when(secondsAgo(600), now), "Login",
                                                "run now", "\u2014", "stopped", LifecycleRunLine::Tone::warn,
                                                warning, std::nullopt}));
    EXPECT_EQ(detail.runs[1].result, "passed") << "the run before it follows";

    const TestsSnapshot snapshot = runTask(TestsSnapshot::load(store, now));
    const TestBatchRuns batches;
    for (const TestRow &row : snapshot.rows) {
        SCOPED_TRACE(row.name);
        const TestLast last = testLast(row, batches, "/work/shop");
        if (row.id == test.id) {
            ASSERT_TRUE(row.last);
            EXPECT_EQ(row.last->because, warning);
            EXPECT_EQ(last.text, LifecycleClock::when(secondsAgo(600), now) + " \u00b7 stopped");
        } else {
            EXPECT_EQ(row.id, other.id);
            EXPECT_EQ(last.text, "never") << "a run of another test says nothing of it";
        }
    }
}

TEST_F(TestDetailTest, EveryScopeIsAChoiceInPlainOrder)
{
    const ProjectTest test = addTest("Login");
    const Scope alpha = addScope("alpha", ScopeKind::feature);
    const Scope beta = addScope("Beta", ScopeKind::app);
    remove<Scope>(addScope("Gone", ScopeKind::app).id);
    EXPECT_EQ(load(test.id).allScopes, (std::vector<ScopeChoice>{ScopeChoice::of(beta), ScopeChoice::of(alpha)}));
}

} // namespace
} // namespace quorl::testing
