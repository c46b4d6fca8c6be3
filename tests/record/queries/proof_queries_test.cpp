#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/test_scope.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/story_test.h"

#include <functional>

namespace quorl::testing {
namespace {

class ProofQueriesTest : public OperationsTest {
protected:
    Scope addScope(const std::string &name, ScopeKind kind) { return session().insert(Scope(name, kind)); }

    ProjectTest addTest(const std::string &name, std::vector<QUuid> scopes, TestStatus status = TestStatus::approved)
    {
        const ProjectTest test = session().insert(
            ProjectTest(name, "unit", "run " + name,
                        status == TestStatus::approved ? std::optional<std::string>("it") : std::nullopt, status,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        for (const QUuid &scope : scopes)
            session().insert(TestScope(test.id, scope));
        return test;
    }

    GateRun addRun(const QUuid &subject, const std::string &commit, bool finished = true,
                   GateResult result = GateResult::green)
    {
        advance();
        return session().insert(GateRun(GateKind::story, subject, commit, GateRequester::developer, session().now(),
                                        finished ? std::optional(session().now()) : std::nullopt,
                                        finished ? std::optional(result) : std::nullopt));
    }

    void addResult(const GateRun &run, const QUuid &test, TestResult result)
    {
        session().insert(GateRunTest(run.id, test, result, std::nullopt, false));
    }

    std::vector<std::string> candidates(const std::vector<QUuid> &touching)
    {
        std::vector<std::string> names;
        for (const ProjectTest &test : candidateTests(session(), touching))
            names.push_back(test.name);
        return names;
    }
};

TEST_F(ProofQueriesTest, CandidateTestsFollowTheScopesAStoryTouches)
{
    const Scope appA = addScope("app A", ScopeKind::app);
    const Scope appB = addScope("app B", ScopeKind::app);
    const Scope featureF = addScope("feature F", ScopeKind::feature);
    const Scope featureG = addScope("feature G", ScopeKind::feature);
    addTest("a and f", {appA.id, featureF.id});
    addTest("only a", {appA.id});
    addTest("only f", {featureF.id});
    addTest("no scope", {});
    addTest("discovered a", {appA.id}, TestStatus::discovered);

    EXPECT_EQ(candidates({appA.id, featureF.id}), (std::vector<std::string>{"a and f", "only a", "only f"}));
    EXPECT_EQ(candidates({appA.id}), (std::vector<std::string>{"a and f", "only a", "only f"}));
    EXPECT_EQ(candidates({featureF.id}), (std::vector<std::string>{"a and f", "only f"}));
    EXPECT_EQ(candidates({appB.id, featureF.id}), (std::vector<std::string>{"only f"}));
    EXPECT_EQ(candidates({appA.id, featureG.id}), (std::vector<std::string>{"only a"}));
    EXPECT_EQ(candidates({featureG.id}), (std::vector<std::string>{}));
    EXPECT_TRUE(candidates({}).empty());

    session().remove<Scope>(featureG.id);
    const std::string upper = featureG.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(candidateTests(session(), {featureG.id}), "No live scopes row " + upper + ".");
}

TEST_F(ProofQueriesTest, StandingKeepsTheLatestResultThatCounts)
{
    const Item story = addStory("S");
    const ProjectTest flaky = addTest("flaky", {});
    const ProjectTest skipped = addTest("skipped", {});
    const GateRun old = addRun(story.id, "c1");
    addResult(old, flaky.id, TestResult::failed);
    addResult(old, skipped.id, TestResult::passed);
    const GateRun newer = addRun(story.id, "c2");
    addResult(newer, flaky.id, TestResult::passed);
    addResult(newer, skipped.id, TestResult::skipped);
    const GateRun running = addRun(story.id, "c3", false);
    addResult(running, flaky.id, TestResult::failed);
    const GateRun aborted = addRun(story.id, "c4", true, GateResult::aborted);
    addResult(aborted, flaky.id, TestResult::failed);

    const auto result = standing(session(), GateKind::story, story.id);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.at(flaky.id), (TestStanding{TestResult::passed, "c2"}));
    EXPECT_EQ(result.at(skipped.id), (TestStanding{TestResult::passed, "c1"}));
    EXPECT_EQ(standing(session(), GateKind::story, story.id, newer.startedAt).count(skipped.id), 0u);
    EXPECT_TRUE(standing(session(), GateKind::phase, story.id).empty());
}

TEST_F(ProofQueriesTest, LatestGateRunBreaksTiesByCreation)
{
    const Item story = addStory("S");
    const Date start = session().now();
    session().insert(GateRun(GateKind::story, story.id, "first", GateRequester::quorl, start));
    advance();
    session().insert(GateRun(GateKind::story, story.id, "second", GateRequester::quorl, start));
    EXPECT_EQ(latestGateRun(session(), GateKind::story, story.id)->commitSHA, "second");
    EXPECT_EQ(runningGateRuns(session(), GateKind::story, story.id).size(), 2u);
    EXPECT_EQ(latestGateRun(session(), GateKind::epic, story.id), std::nullopt);
}

TEST_F(ProofQueriesTest, LatestShowOfTheStoryIgnoresSubtaskShows)
{
    const Item story = addStory("S");
    const Subtask subtask = addSubtask(story.id, 0);
    const Surface surface = addSurface("Phone");
    const RoleConversation developer = addConversation();
    const Show whole = addShow(story.id, surface.id, developer.id);
    advance();
    const Show part = addShow(story.id, surface.id, developer.id, subtask.id);
    EXPECT_EQ(latestShow(session(), story.id, std::nullopt)->id, whole.id);
    EXPECT_EQ(latestShow(session(), story.id, subtask.id)->id, part.id);
    EXPECT_EQ(showsOfStory(session(), story.id).size(), 2u);
}

// A capped list holds the newest live rows of its subject, newest first,
// equal times broken by the later row: deleted rows and other subjects'
// rows neither show nor take a place.
TEST_F(ProofQueriesTest, LimitedListsGiveTheNewestRows)
{
    const Item story = addStory("S");
    const Surface surface = addSurface("Phone");
    const Surface other = addSurface("Browser");
    const RoleConversation developer = addConversation();
    const ProjectTest test = addTest("t", {});
    const ProjectTest otherTest = addTest("u", {});
    std::vector<QUuid> shows;
    for (int i = 0; i < 5; ++i) {
        if (i != 3)
            advance();
        shows.push_back(addShow(story.id, surface.id, developer.id).id);
        addShow(story.id, other.id, developer.id);
    }
    std::vector<QUuid> runs;
    for (int i = 0; i < 5; ++i) {
        const GateRun run = addRun(story.id, "c" + std::to_string(i));
        runs.push_back(session().insert(GateRunTest(run.id, test.id, TestResult::passed, std::nullopt, false)).id);
        addResult(run, otherTest.id, TestResult::passed);
    }
    session().remove<Show>(shows[4]);
    session().remove<GateRunTest>(runs[4]);
    const auto idsOf = [](const auto &records) {
        std::vector<QUuid> ids;
        for (const auto &record : records)
            ids.push_back(record.id);
        return ids;
    };
    EXPECT_EQ(idsOf(showsOnSurface(session(), surface.id, 3)), (std::vector<QUuid>{shows[3], shows[2], shows[1]}));
    EXPECT_EQ(idsOf(showsOnSurface(session(), surface.id, 10)),
              (std::vector<QUuid>{shows[3], shows[2], shows[1], shows[0]}));
    EXPECT_TRUE(showsOnSurface(session(), surface.id, 0).empty());
    // The times alone come in the same order, with the same cap, for each
    // surface apart from the other's.
    for (const std::int64_t limit : {3, 10, 0})
        for (const QUuid &id : {surface.id, other.id}) {
            std::vector<ShowTimes> whole;
            for (const Show &show : showsOnSurface(session(), id, limit))
                whole.push_back(ShowTimes::of(show));
            EXPECT_EQ(showTimesOnSurface(session(), id, limit), whole) << limit;
        }
    EXPECT_EQ(idsOf(runsOfTest(session(), test.id, 2)), (std::vector<QUuid>{runs[3], runs[2]}));
}

TEST_F(ProofQueriesTest, SurfaceLoadsSplitWaitingShowsBySlots)
{
    EXPECT_TRUE(surfaceLoads(session()).empty());
    const Item story = addStory("S");
    const Surface phone = addSurface("Phone", 1);
    const Surface browser = addSurface("Browser", 2);
    const RoleConversation developer = addConversation();
    Show judged = addShow(story.id, phone.id, developer.id);
    judged.verdict = ShowVerdict::approved;
    judged.verdictAt = session().now();
    update(judged);
    advance();
    const Show first = addShow(story.id, phone.id, developer.id);
    advance();
    const Show second = addShow(story.id, phone.id, developer.id);

    const auto loads = surfaceLoads(session());
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].surface.name, "Browser");
    EXPECT_TRUE(loads[0].showing.empty());
    ASSERT_EQ(loads[1].showing.size(), 1u);
    EXPECT_EQ(loads[1].showing[0].id, first.id);
    ASSERT_EQ(loads[1].queued.size(), 1u);
    EXPECT_EQ(loads[1].queued[0].id, second.id);
    EXPECT_EQ(surfaceLoad(session(), phone.id).queued.size(), 1u);
}

// The tiles read only which story each waiting show is of; in the order
// and with the split into slots and queue that each surface's whole load
// gives, however the shows were made.
TEST_F(ProofQueriesTest, WaitingShowsOfASurfaceAreItsLoadsShowsInItsOrder)
{
    const Item story = addStory("S");
    const Item other = addStory("T");
    const RoleConversation developer = addConversation();
    const auto showAt = [&](const Item &of, const Surface &surface, Date shownAt) {
        return session().insert(Show(of.id, std::nullopt, surface.id, developer.id, "abc123", "the page",
                                     std::nullopt, shownAt));
    };
    struct Case {
        const char *name;
        std::int64_t slots;
        std::function<void(const Surface &)> give;
    };
    const std::vector<Case> cases{
        {"none waiting", 2, [](const Surface &) {}},
        {"one slot, a judged show and three waiting", 1,
         [&](const Surface &surface) {
             Show judged = addShow(story.id, surface.id, developer.id);
             judged.verdict = ShowVerdict::approved;
             judged.verdictAt = session().now();
             update(judged);
             for (int index = 0; index < 3; ++index) {
                 advance();
                 addShow(index % 2 ? other.id : story.id, surface.id, developer.id);
             }
         }},
        {"shown and made at one instant", 2,
         [&](const Surface &surface) {
             for (int index = 0; index < 4; ++index)
                 addShow(index % 2 ? other.id : story.id, surface.id, developer.id);
         }},
        {"shown earlier than made", 1,
         [&](const Surface &surface) {
             advance();
             showAt(story, surface, session().now());
             advance();
             showAt(other, surface, session().now() - std::chrono::hours(1));
             showAt(story, surface, session().now() - std::chrono::hours(1));
         }},
        {"a deleted waiting show", 1,
         [&](const Surface &surface) {
             advance();
             session().remove<Show>(addShow(story.id, surface.id, developer.id).id);
             advance();
             addShow(other.id, surface.id, developer.id);
         }},
        {"more slots than shows", 3,
         [&](const Surface &surface) {
             advance();
             addShow(story.id, surface.id, developer.id);
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        each.give(addSurface(each.name, each.slots));
        for (const SurfaceLoad &load : surfaceLoads(session())) {
            SCOPED_TRACE(load.surface.name);
            const std::vector<WaitingShow> waiting = waitingShowsOnSurface(session(), load.surface.id);
            const auto held = std::ptrdiff_t(SurfaceLoad::held(load.surface.slots, waiting.size()));
            const auto rows = [](const std::vector<Show> &shows) {
                std::vector<WaitingShow> of;
                for (const Show &show : shows)
                    of.push_back(WaitingShow::of(show));
                return of;
            };
            EXPECT_EQ(std::vector<WaitingShow>(waiting.begin(), waiting.begin() + held), rows(load.showing));
            EXPECT_EQ(std::vector<WaitingShow>(waiting.begin() + held, waiting.end()), rows(load.queued));
        }
    }
}

// Tests are listed by name whatever order they were added in, and links
// that were soft-deleted no longer connect a test to its scope or story.
TEST_F(ProofQueriesTest, TestsFollowTheirLiveLinksByName)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const ProjectTest zeta = addTest("zeta", {web.id});
    const ProjectTest alpha = addTest("alpha", {web.id});
    const ProjectTest unlinked = addTest("mid", {web.id});
    addTest("found", {}, TestStatus::discovered);
    for (const TestScope &link : session().select<TestScope>(
             "SELECT * FROM test_scopes WHERE test_id = ?", {sqlUUID(unlinked.id)}))
        session().remove<TestScope>(link.id);
    const auto names = [](const std::vector<ProjectTest> &list) {
        std::vector<std::string> result;
        for (const ProjectTest &test : list)
            result.push_back(test.name);
        return result;
    };
    EXPECT_EQ(names(tests(session(), TestStatus::approved)), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    EXPECT_EQ(names(tests(session(), TestStatus::discovered)), (std::vector<std::string>{"found"}));
    EXPECT_EQ(names(testsOfScope(session(), web.id)), (std::vector<std::string>{"alpha", "zeta"}));

    Item urgent = addStory("urgent");
    urgent.priority = ItemPriority::high;
    urgent = update(urgent);
    const Item later = addStory("later");
    session().insert(StoryTest(later.id, zeta.id, true, "covers it"));
    session().insert(StoryTest(urgent.id, zeta.id, true, std::nullopt));
    advance();
    session().insert(StoryTest(later.id, alpha.id, false, "not needed"));
    const StoryTest dropped = session().insert(StoryTest(later.id, unlinked.id, true, std::nullopt));
    session().remove<StoryTest>(dropped.id);

    const auto links = storyTestsOfStory(session(), later.id);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].testID, zeta.id);
    EXPECT_EQ(links[1].testID, alpha.id);
    EXPECT_EQ(names(selectedTestsOfStory(session(), later.id)), (std::vector<std::string>{"zeta"}));
    std::vector<std::string> selecting;
    for (const Item &item : storiesSelectingTest(session(), zeta.id))
        selecting.push_back(item.title);
    EXPECT_EQ(selecting, (std::vector<std::string>{"urgent", "later"})) << "backlog order";
    EXPECT_TRUE(storiesSelectingTest(session(), alpha.id).empty());
}

TEST_F(ProofQueriesTest, GateRunsComeNewestFirstWithResultsInRecordingOrder)
{
    const Item story = addStory("S");
    const ProjectTest first = addTest("first", {});
    const ProjectTest second = addTest("second", {});
    const GateRun older = addRun(story.id, "c1");
    const GateRun newer = addRun(story.id, "c2");
    advance();
    session().insert(GateRun(GateKind::phase, story.id, "c3", GateRequester::quorl, session().now()));
    const GateRun deleted = addRun(story.id, "c4");
    session().remove<GateRun>(deleted.id);
    std::vector<std::string> commits;
    for (const GateRun &run : gateRunsFor(session(), story.id))
        commits.push_back(run.commitSHA);
    EXPECT_EQ(commits, (std::vector<std::string>{"c3", "c2", "c1"}));

    addResult(newer, second.id, TestResult::failed);
    advance();
    addResult(newer, first.id, TestResult::passed);
    addResult(older, first.id, TestResult::failed);
    const auto results = testsOfGateRun(session(), newer.id);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].testID, second.id);
    EXPECT_EQ(results[1].testID, first.id);
}

TEST_F(ProofQueriesTest, ScopeNamedSkipsDeletedScopes)
{
    const Scope scope = addScope("Web", ScopeKind::app);
    EXPECT_EQ(scopeNamed(session(), "Web")->id, scope.id);
    EXPECT_EQ(scopeNamed(session(), "web"), std::nullopt);
    session().remove<Scope>(scope.id);
    EXPECT_EQ(scopeNamed(session(), "Web"), std::nullopt);
}

} // namespace
} // namespace quorl::testing
