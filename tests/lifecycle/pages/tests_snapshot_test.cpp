#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/tests_snapshot.h"
#include "record/project_store.h"
#include "support/failure_of.h"
#include "test_record_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class TestsSnapshotTest : public TestRecordFixture {
protected:
    TestsSnapshot load() { return runTask(TestsSnapshot::load(store, now)); }

    static const TestRow &row(const TestsSnapshot &snapshot, const std::string &name)
    {
        for (const TestRow &one : snapshot.rows)
            if (one.name == name)
                return one;
        throw std::runtime_error("no row " + name);
    }
    static std::vector<std::string> names(const std::vector<ScopeChoice> &scopes)
    {
        std::vector<std::string> found;
        for (const ScopeChoice &scope : scopes)
            found.push_back(scope.name);
        return found;
    }
    ProjectTest addExpected(const std::string &name, std::optional<std::int64_t> expectedMs,
                            TestStatus status = TestStatus::approved)
    {
        ProjectTest test = addTest(name, status);
        test.expectedMs = expectedMs;
        return runTask(store->update(test));
    }
};

TEST_F(TestsSnapshotTest, AnEmptyCatalogueStillListsEveryScope)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const Scope search = addScope("Search", ScopeKind::feature);
    add(ScopePath(web.id, "web/**"));
    // A later pattern of the same scope, so "oldest first" does not fall
    // to the order of the random ids of two rows made at one instant.
    clock.advance(std::chrono::seconds(1));
    add(ScopePath(web.id, "shared/ui/**"));

    const TestsSnapshot snapshot = load();
    EXPECT_TRUE(snapshot.rows.empty());
    EXPECT_EQ(snapshot.approved, 0);
    EXPECT_EQ(snapshot.note, "0 tests");
    EXPECT_TRUE(snapshot.kinds.empty());
    EXPECT_EQ(snapshot.apps, (std::vector<ScopeChoice>{ScopeChoice::of(web)}));
    EXPECT_EQ(snapshot.features, (std::vector<ScopeChoice>{ScopeChoice::of(search)}));
    const std::map<std::string, std::vector<std::string>> paths{{"Search", {}}, {"Web", {"web/**", "shared/ui/**"}}};
    EXPECT_EQ(snapshot.paths, paths) << "oldest pattern first; a scope without patterns has an empty list";
}

TEST_F(TestsSnapshotTest, RowsListApprovedTestsThenDiscoveredOnesAndLeaveRetiredOnesOut)
{
    const ProjectTest found = addTest("Found", TestStatus::discovered, "e2e");
    const ProjectTest login = addTest("Login");
    addTest("Old", TestStatus::retired, "legacy");
    remove<ProjectTest>(addTest("Deleted", TestStatus::approved, "gone").id);
    addRun(found, secondsAgo(60), TestResult::failed, 2000);
    select(addWorkedStory("Pay by card"), found);
    select(addWorkedStory("Sign in"), login);

    const TestsSnapshot snapshot = load();
    ASSERT_EQ(snapshot.rows.size(), 2u);
    EXPECT_EQ(snapshot.rows[0].name, "Login");
    EXPECT_FALSE(snapshot.rows[0].discovered);
    ASSERT_EQ(snapshot.rows[0].stories.size(), 1u);
    EXPECT_EQ(snapshot.rows[0].stories[0].title, "Sign in");
    const TestRow &discovered = snapshot.rows[1];
    EXPECT_EQ(discovered.id, found.id);
    EXPECT_TRUE(discovered.discovered);
    EXPECT_EQ(discovered.medianSeconds, 2.0);
    EXPECT_EQ(discovered.median, LifecycleClock::run(2));
    ASSERT_TRUE(discovered.last);
    EXPECT_EQ(discovered.last->outcome, TestRunOutcome::failed);
    EXPECT_TRUE(discovered.stories.empty()) << "a discovered test reads no stories";
    EXPECT_EQ(snapshot.approved, 1);
    EXPECT_EQ(snapshot.note, "1 test") << "the discovered test's length adds nothing to the full set";
    EXPECT_EQ(snapshot.kinds, (std::vector<std::string>{"e2e", "unit"}));
}

TEST_F(TestsSnapshotTest, TheLastRunIsTheNewestCountedOneWithinThirtyDays)
{
    const ProjectTest skippedThenFailed = addTest("Skipped then failed");
    addRun(skippedThenFailed, secondsAgo(300), TestResult::failed, 1000, true);
    addRun(skippedThenFailed, secondsAgo(100), TestResult::skipped);
    const ProjectTest flaky = addTest("Flaky");
    addRun(flaky, secondsAgo(200), TestResult::passed, 1000, true);
    const ProjectTest stale = addExpected("Stale", 90'000);
    addRun(stale, daysAgo(31), TestResult::passed, 5000);
    const ProjectTest unknown = addTest("Unknown");

    const TestsSnapshot snapshot = load();
    const TestRow &failed = row(snapshot, "Skipped then failed");
    ASSERT_TRUE(failed.last);
    EXPECT_EQ(*failed.last,
              (TestRow::LastRun{TestRunOutcome::failed, LifecycleClock::when(secondsAgo(300), now), std::nullopt}))
        << "a skipped run never counts, and a failure is never flaky";
    ASSERT_TRUE(row(snapshot, "Flaky").last);
    EXPECT_EQ(row(snapshot, "Flaky").last->outcome, TestRunOutcome::flaky);

    const TestRow &old = row(snapshot, "Stale");
    EXPECT_EQ(old.last, std::nullopt) << "its only run is older than the window";
    EXPECT_EQ(old.medianSeconds, 90.0) << "the expected length stands in";
    EXPECT_EQ(old.median, LifecycleClock::run(90));
    EXPECT_EQ(row(snapshot, "Unknown").medianSeconds, std::nullopt);
    EXPECT_EQ(row(snapshot, "Unknown").median, std::nullopt);
    EXPECT_EQ(snapshot.note, "4 tests \u00b7 full set " + LifecycleClock::run(1 + 1 + 90));
}

TEST_F(TestsSnapshotTest, ARunningTestMeasuresFromTheEarliestCoveringGate)
{
    const ProjectTest login = addTest("Login");
    const ProjectTest idle = addTest("Idle");
    const Item story = addWorkedStory("Sign in");
    select(story, login);
    addGate(GateKind::test, login.id, secondsAgo(65), std::nullopt);
    addGate(GateKind::story, story.id, secondsAgo(185), std::nullopt);
    addGate(GateKind::test, idle.id, secondsAgo(500));

    const TestsSnapshot snapshot = load();
    EXPECT_EQ(row(snapshot, "Login").running, LifecycleClock::span(185, true));
    EXPECT_EQ(row(snapshot, "Idle").running, std::nullopt) << "its gate has finished";
}

TEST_F(TestsSnapshotTest, NotesCountApprovedTestsAndTheirFullSet)
{
    addExpected("Thirty", 30'000);
    EXPECT_EQ(load().note, "1 test \u00b7 full set " + LifecycleClock::run(30));
    addExpected("Forty-five", 45'000);
    addExpected("Unmeasured", std::nullopt);
    addExpected("Waiting", 600'000, TestStatus::discovered);
    EXPECT_EQ(load().note, "3 tests \u00b7 full set " + LifecycleClock::run(75));
}

TEST_F(TestsSnapshotTest, ScopesKindsAndARowsScopesEachKeepTheirOwnOrder)
{
    const Scope app10 = addScope("app10", ScopeKind::app);
    const Scope app2 = addScope("app2", ScopeKind::app);
    const Scope beta = addScope("Beta", ScopeKind::app);
    const Scope search = addScope("search", ScopeKind::feature);
    const ProjectTest unit = addTest("One", TestStatus::approved, "unit");
    addTest("Two", TestStatus::approved, "UI");
    addTest("Three", TestStatus::discovered, "unit");
    for (const Scope *scope : {&app10, &app2, &beta, &search})
        link(unit, *scope);

    const TestsSnapshot snapshot = load();
    EXPECT_EQ(names(snapshot.apps), (std::vector<std::string>{"app2", "app10", "Beta"})) << "natural order";
    EXPECT_EQ(row(snapshot, "One").apps, (std::vector<std::string>{"Beta", "app10", "app2"})) << "the record's order";
    EXPECT_EQ(row(snapshot, "One").features, (std::vector<std::string>{"search"}));
    EXPECT_EQ(snapshot.kinds, (std::vector<std::string>{"UI", "unit"})) << "upper case first";
    EXPECT_EQ(names(ScopeChoice::byName({app10, app2, beta})), (std::vector<std::string>{"Beta", "app10", "app2"}))
        << "scope choices in plain order";
}

TEST_F(TestsSnapshotTest, AFailedReadFailsTheWholeLoad)
{
    const ProjectTest test = addTest("Login");
    const GateRun gone = addGate(GateKind::test, test.id, secondsAgo(10));
    addResult(gone, test, TestResult::passed);
    remove<GateRun>(gone.id);
    EXPECT_EQ(failureOf([&] { load(); }), "A test's run names a gate run the record does not have.");
}

} // namespace
} // namespace quorl::testing
