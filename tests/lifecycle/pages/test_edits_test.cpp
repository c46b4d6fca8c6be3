#include "conversations/recording_actions.h"
#include "lifecycle/models/test_edits.h"
#include "record/project_store.h"
#include "support/failure_of.h"
#include "test_record_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class TestEditsTest : public TestRecordFixture {
protected:
    std::vector<TestScope> linksOf(const ProjectTest &test, bool includeDeleted = false)
    {
        std::vector<TestScope> links = runTask(store->list<TestScope>(includeDeleted));
        std::erase_if(links, [&](const TestScope &link) { return link.testID != test.id; });
        return links;
    }
    std::vector<QUuid> liveScopes(const ProjectTest &test)
    {
        std::vector<QUuid> scopes;
        for (const TestScope &link : linksOf(test))
            scopes.push_back(link.scopeID);
        return scopes;
    }
    void save(const ProjectTest &test, const std::vector<QUuid> &scopes)
    {
        runTask(TestEdits::save(test, scopes, store));
    }

    const Scope a = addScope("A", ScopeKind::app);
    const Scope b = addScope("B", ScopeKind::app);
    const Scope c = addScope("C", ScopeKind::feature);
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
};

TEST_F(TestEditsTest, SavingChangesOnlyTheLinksThatDiffer)
{
    for (const TestStatus status : {TestStatus::discovered, TestStatus::approved, TestStatus::retired}) {
        const ProjectTest test = addTest(std::string("Login ") + std::string(rawValue(status)), status);
        link(test, a);
        link(test, b);
        const TestScope kept = linksOf(test)[1];
        ProjectTest edited = test;
        edited.command = "make login";
        save(edited, {b.id, c.id});

        const std::vector<TestScope> links = linksOf(test);
        ASSERT_EQ(links.size(), 2u) << rawValue(status);
        EXPECT_EQ(links[0], kept) << "the B link stays as it was";
        EXPECT_EQ(links[1].scopeID, c.id);
        EXPECT_EQ(linksOf(test, true).size(), 3u) << "the A link is soft-deleted";
        const ProjectTest stored = *runTask(store->fetch<ProjectTest>(test.id));
        EXPECT_EQ(stored.command, "make login");
        EXPECT_EQ(stored.status, status);

        clock.advance(std::chrono::seconds(1));
        save(stored, {b.id, c.id});
        EXPECT_EQ(linksOf(test, true).size(), 3u) << "unchanged scopes write no link";
    }
}

TEST_F(TestEditsTest, SavingAnApprovedTestApprovesItAgainAndKeepsWhoAddedIt)
{
    ProjectTest test = addTest("Login");
    test.addedBy = "The developer";
    test.atOnce = 3;
    test = runTask(store->update(test));
    ProjectTest edited = test;
    edited.proves = "sign-in works";
    save(edited, {a.id});

    const ProjectTest stored = *runTask(store->fetch<ProjectTest>(test.id));
    EXPECT_EQ(stored.status, TestStatus::approved);
    EXPECT_EQ(stored.proves, "sign-in works");
    EXPECT_EQ(stored.addedBy, "The developer");
    EXPECT_EQ(stored.atOnce, 3) << "the approval gives no count of its own";
    EXPECT_EQ(liveScopes(test), (std::vector<QUuid>{a.id}));
}

TEST_F(TestEditsTest, AFailedSaveLeavesTheTestAndItsLinksAsTheyWere)
{
    for (const TestStatus status : {TestStatus::discovered, TestStatus::approved}) {
        const ProjectTest test = addTest(std::string("Cart ") + std::string(rawValue(status)), status);
        link(test, a);
        const std::vector<TestScope> before = linksOf(test, true);
        ProjectTest edited = test;
        edited.name = "Renamed";
        const QUuid missing = QUuid::createUuid();
        EXPECT_FALSE(failureOf([&] { save(edited, {b.id, missing}); }).empty()) << rawValue(status);

        EXPECT_EQ(*runTask(store->fetch<ProjectTest>(test.id)), test) << rawValue(status);
        EXPECT_EQ(linksOf(test, true), before) << "neither the A link's removal nor the B link stays";
    }
}

TEST_F(TestEditsTest, AnApprovedTestWithoutProvesIsRefusedWithNothingWritten)
{
    const ProjectTest test = addTest("Login");
    ProjectTest edited = test;
    edited.proves = "";
    edited.name = "Renamed";
    EXPECT_EQ(failureOf([&] { save(edited, {a.id}); }), "An approved test says what it proves.");
    EXPECT_EQ(*runTask(store->fetch<ProjectTest>(test.id)), test);
    EXPECT_TRUE(linksOf(test).empty());
}

TEST_F(TestEditsTest, SettingScopesTouchesOnlyThisTestsLinks)
{
    const ProjectTest test = addTest("Login");
    const ProjectTest other = addTest("Other");
    link(test, a);
    link(other, a);
    runTask(TestEdits::setScopes(test.id, {}, store));
    EXPECT_TRUE(liveScopes(test).empty());
    EXPECT_EQ(liveScopes(other), (std::vector<QUuid>{a.id}));
    runTask(TestEdits::setScopes(test.id, {c.id, b.id}, store));
    EXPECT_EQ(liveScopes(test), (std::vector<QUuid>{c.id, b.id})) << "new links in the order given";
}

TEST_F(TestEditsTest, RunsAreWordedByTheTestsLineInTheLatestGateRunOfTheirKind)
{
    const ProjectTest test = addTest("Login");
    const ProjectTest other = addTest("Other");
    const Item story = add(itemRecord("Sign in", Resolution::story));
    const auto finished = [&](GateKind kind, const QUuid &subject, GateResult result, double seconds,
                              std::optional<TestResult> line, bool reran) {
        const Date start = secondsAgo(4000);
        const GateRun run = add(GateRun(kind, subject, "abc", GateRequester::person, start,
                                        start + std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000)),
                                        result));
        // Another test's line in the same run says nothing of this one.
        add(GateRunTest(run.id, other.id, TestResult::failed, 10, false));
        if (line)
            add(GateRunTest(run.id, test.id, *line, 10, reran));
    };
    const auto runNow = [&] { return runTask(TestEdits::runNow(test, acting, store)).outcome; };
    const auto storyGate = [&] { return runTask(TestEdits::runStoryGate(story.id, test.id, acting, store)).outcome; };

    EXPECT_EQ(runNow(), "ran") << "no run recorded";
    EXPECT_EQ(storyGate(), "story gate ran");
    EXPECT_EQ(acting->runs, (std::vector<QUuid>{test.id, story.id}));

    struct Case {
        GateResult result;
        std::optional<TestResult> line;
        bool reran;
        double seconds;
        const char *text;
    };
    for (const Case &one : std::vector<Case>{
             {GateResult::green, TestResult::passed, false, 42.4, "passed 42s"},
             {GateResult::green, TestResult::passed, true, 42.4, "flaky 42s"},
             {GateResult::red, TestResult::failed, false, 65, "failed 1m 05s"},
             // Stopped before this test ran, the run left it skipped, or
             // no line at all when Quorl itself was stopped.
             {GateResult::aborted, TestResult::skipped, false, 3720, "stopped 1h 02m"},
             {GateResult::aborted, std::nullopt, false, 3720, "stopped 1h 02m"},
             {GateResult::green, TestResult::passed, false, 59.6, "passed 1m 00s"},
             // The clock was set back an hour while it ran.
             {GateResult::green, TestResult::passed, false, -3590, "passed 0s"}}) {
        clock.advance(std::chrono::seconds(1));
        finished(GateKind::test, test.id, one.result, one.seconds, one.line, one.reran);
        EXPECT_EQ(runNow(), one.text);
        finished(GateKind::story, story.id, one.result, one.seconds, one.line, one.reran);
        EXPECT_EQ(storyGate(), one.text);
    }

    clock.advance(std::chrono::seconds(1));
    add(GateRun(GateKind::test, test.id, "abc", GateRequester::person, secondsAgo(10)));
    EXPECT_EQ(runNow(), "ran") << "a newer run that has not finished";
}

TEST_F(TestEditsTest, OnlyARunThatStoppedSaysWhyInTheWarningsItEndedWith)
{
    const ProjectTest test = addTest("Login");
    const Item story = add(itemRecord("Sign in", Resolution::story));
    const std::vector<std::string> warnings{"Tests ran on an earlier commit (abc1234) than the checkout\u2019s head (def5678).",
                                            "Tests ran with uncommitted changes to tracked files (a.txt), so this run does not count."};
    const std::string both = warnings[0] + " " + warnings[1];
    struct Case {
        const char *name;
        GateEnd end;
        std::optional<std::string> because;
    };
    for (const Case &one : std::vector<Case>{
             {"aborted with warnings", {GateResult::aborted, warnings}, both},
             {"finished without a result", {std::nullopt, {warnings[1]}}, warnings[1]},
             {"aborted without a warning", {GateResult::aborted, {}}, std::nullopt},
             {"red with warnings", {GateResult::red, warnings}, std::nullopt},
             {"green with warnings", {GateResult::green, warnings}, std::nullopt}}) {
        acting->runEnds[test.id] = one.end;
        acting->runEnds[story.id] = one.end;
        EXPECT_EQ(runTask(TestEdits::runNow(test, acting, store)).stoppedBecause, one.because) << one.name;
        EXPECT_EQ(runTask(TestEdits::runStoryGate(story.id, test.id, acting, store)).stoppedBecause, one.because) << one.name;
    }
}

TEST_F(TestEditsTest, ARefusedRunFailsWithTheActionsSentence)
{
    const ProjectTest test = addTest("Login");
    acting->runRefusals[test.id] = "The sample record runs no tests.";
    EXPECT_EQ(failureOf([&] { runTask(TestEdits::runNow(test, acting, store)); }), "The sample record runs no tests.");
}

} // namespace
} // namespace quorl::testing
