#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "pick_up_fixture.h"
#include "record/operations/gate_run_operations.h"
#include "record/releases/release_epic.h"
#include "record/sql_value.h"
#include "record/types/story_test.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// The engine of a project that is a git repository, with records added
// under fixed ids, and gate runs recorded as the gate would record them.
class GatePlanTest : public PickUpTest {
protected:
    GatePlanTest() { openEngine(); }

    ProjectTest test(const std::string &name, TestStatus status = TestStatus::approved,
                     std::optional<GateKind> gate = std::nullopt)
    {
        ProjectTest made = testRecord(name, status);
        made.gate = gate;
        return runTask(store().insert(made));
    }
    Item item(const std::string &title, std::optional<Resolution> resolution, std::optional<QUuid> epic = {},
              std::optional<QUuid> phase = {})
    {
        Item made = itemRecord(title, resolution);
        made.epicID = epic;
        made.phaseID = phase;
        return runTask(store().insert(made));
    }
    void select(const Item &story, const std::vector<ProjectTest> &tests)
    {
        for (const ProjectTest &each : tests)
            runTask(store().insert(StoryTest(story.id, each.id, true, std::nullopt)));
    }
    Environment environment(std::int64_t index, const QUuid &user, EnvironmentStatus status = EnvironmentStatus::up)
    {
        Environment made = environmentRecord(index, project.string());
        made.mode = index == 0 ? EnvironmentMode::checkout : EnvironmentMode::worktree;
        made.branch = "epic/" + std::to_string(index);
        made.inUseByKind = EnvironmentUserKind::epic;
        made.inUseByID = user;
        made.status = status;
        return runTask(store().insert(made));
    }
    Epic pickedUpEpic(const std::string &title, std::int64_t index)
    {
        Epic epic = startedEpic(title);
        epic.environmentID = environment(index, epic.id).id;
        return runTask(store().update(epic));
    }

    GatePlan plan(GateKind kind, const QUuid &id) { return runTask(engine().gatePlan(kind, id)); }
    std::string refusal(GateKind kind, const QUuid &id)
    {
        try {
            plan(kind, id);
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }
    GatePlan trim(GatePlan planned, GateKind kind, const QUuid &id, std::vector<QUuid> named = {},
                  bool whole = false)
    {
        return runTask(engine().proportionate(std::move(planned), kind, id, head(), std::move(named), whole));
    }
    std::string trimRefusal(GatePlan planned, GateKind kind, const QUuid &id, std::vector<QUuid> named)
    {
        try {
            trim(std::move(planned), kind, id, std::move(named));
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }

    std::string head() { return git(project, {"rev-parse", "HEAD"}); }
    // A commit that changes the tree, or one that leaves it as it is.
    void commitChange(const std::string &text)
    {
        writeFileAtomically(project / "app.txt", text);
        git(project, {"add", "app.txt"});
        git(project, {"commit", "-q", "-m", text});
    }
    void commitSameTree() { git(project, {"commit", "-q", "--allow-empty", "-m", "Nothing changed"}); }

    // A finished run of the gate on the head commit with these results.
    void ran(GateKind kind, const QUuid &subject, const std::vector<std::pair<ProjectTest, TestResult>> &results,
             std::optional<GateResult> result = std::nullopt)
    {
        clock.advance(std::chrono::seconds(1));
        std::vector<GateTestOutcome> outcomes;
        bool red = false;
        for (const auto &[each, outcome] : results) {
            outcomes.push_back({each.id, outcome, 100, false});
            red = red || outcome == TestResult::failed;
        }
        const GateResult finished = result.value_or(red ? GateResult::red : GateResult::green);
        const std::string commit = head();
        runTask(store().perform([=](StoreSession &session) {
            const GateRun run = startGate(session, kind, subject, commit, GateRequester::developer);
            return finishGate(session, run.id, finished, outcomes, std::nullopt);
        }));
    }

    static std::vector<std::string> names(const std::vector<ProjectTest> &tests)
    {
        std::vector<std::string> result;
        for (const ProjectTest &each : tests)
            result.push_back(each.name);
        return result;
    }
    static std::vector<std::string> counted(const GatePlan &plan)
    {
        std::vector<std::string> result;
        for (const GatePlan::Counted &each : plan.counted)
            result.push_back(each.test.name + " from " + each.story);
        // One source's passes come in no particular order.
        std::sort(result.begin(), result.end());
        return result;
    }
};

using Names = std::vector<std::string>;

TEST_F(GatePlanTest, EachKindPlansItsTestsCheckoutEnvironmentAndSubjects)
{
    const Epic epic = pickedUpEpic("Cart", 1);
    const Phase phase = add(phaseRecord(epic.id, 0, "Basket"), "f1");
    const ProjectTest a = test("a"), b = test("b"), c = test("c"), d = test("d"), bb = test("b");
    const ProjectTest retired = test("old", TestStatus::retired);
    const Item first = item("First", Resolution::story, epic.id, phase.id);
    const Item loose = item("Loose idea", std::nullopt, epic.id, phase.id);
    const Item later = item("Later", Resolution::story, epic.id);
    select(first, {c, retired, bb});
    select(loose, {a, c, b});
    select(later, {d});
    const Item alone = item("Alone", Resolution::story);
    select(alone, {a});

    Release release = releaseRecord("2.0.0");
    release.startedAt = clock.now();
    release = runTask(store().insert(release));
    release.environmentID = environment(2, release.id).id;
    release = runTask(store().update(release));
    const Environment checkout = environment(0, fixedID("e9"));
    runTask(store().update([&] {
        Environment free = checkout;
        free.inUseByKind = std::nullopt;
        free.inUseByID = std::nullopt;
        return free;
    }()));
    const std::string notRun = "\u2018old\u2019 is selected but retired: it was not run and does not count.";

    const struct {
        const char *name;
        GateKind kind;
        QUuid subject;
        Names tests;
        std::optional<std::int64_t> environment;
        std::optional<GatePlan::Measured> measured;
        GatePlan::Warned warned;
        Names warnings;
    } cases[] = {
        {"a story in the project folder", GateKind::story, alone.id, {"a"}, std::nullopt,
         GatePlan::Measured{StretchSubjectKind::story, alone.id}, {EventSubjectKind::story, alone.id}, {}},
        // An item that is no story still lends its tests to the phase; a
        // test of one name keeps its first place, once.
        {"a phase", GateKind::phase, phase.id, {"a", "b", "b", "c"}, 1,
         GatePlan::Measured{StretchSubjectKind::epic, epic.id}, {EventSubjectKind::phase, phase.id}, {notRun}},
        {"an epic", GateKind::epic, epic.id, {"b", "c", "d"}, 1, GatePlan::Measured{StretchSubjectKind::epic, epic.id},
         {EventSubjectKind::epic, epic.id}, {notRun}},
        {"a release", GateKind::release, release.id, {"a", "b", "b", "c", "d"}, 2,
         GatePlan::Measured{StretchSubjectKind::release, release.id}, {EventSubjectKind::release, release.id}, {}},
        {"one test", GateKind::test, d.id, {"d"}, 0, std::nullopt, {EventSubjectKind::test, d.id}, {}},
    };
    for (const auto &each : cases) {
        const GatePlan planned = plan(each.kind, each.subject);
        EXPECT_EQ(names(planned.tests), each.tests) << each.name;
        EXPECT_EQ(planned.checkout, project) << each.name;
        EXPECT_EQ(planned.environment ? std::optional(planned.environment->index) : std::nullopt, each.environment)
            << each.name;
        EXPECT_EQ(planned.measured, each.measured) << each.name;
        EXPECT_EQ(planned.warned, each.warned) << each.name;
        EXPECT_EQ(planned.warnings, each.warnings) << each.name;
        EXPECT_TRUE(planned.standing.empty() && planned.counted.empty() && planned.failedHere.empty()) << each.name;
    }
    // The phase's union keeps the earlier selection of "b" first.
    EXPECT_EQ(plan(GateKind::phase, phase.id).tests[1].id, bb.id);
}

TEST_F(GatePlanTest, RefusalsSayWhyInTheirOrderAndAStoryNeverRunsInARemovedEnvironment)
{
    const ProjectTest approved = test("approved");
    const ProjectTest discovered = test("new one", TestStatus::discovered);
    const Item idea = item("Idea", std::nullopt);
    const Item unready = item("Unready", Resolution::story);
    select(unready, {discovered});
    const Item moved = item("Moved on", Resolution::story);
    select(moved, {approved});
    runTask(store().update([&] {
        Item changed = moved;
        changed.environmentID = environment(3, moved.id, EnvironmentStatus::removed).id;
        return changed;
    }()));

    const Epic bare = startedEpic("Bare");
    const Phase barePhase = add(phaseRecord(bare.id, 0, "Empty"), "f1");
    const Epic idle = startedEpic("Idle");
    const Phase idlePhase = add(phaseRecord(idle.id, 0, "Waiting"), "f2");
    select(item("Idle story", Resolution::story, idle.id, idlePhase.id), {approved});

    Release unversioned = runTask(store().insert(releaseRecord()));
    const auto started = [&](const std::string &version) {
        Release made = releaseRecord(version);
        made.startedAt = clock.now();
        return runTask(store().insert(made));
    };
    Release homeless = started("1.1.0");
    Release untested = started("1.2.0");
    untested.environmentID = environment(4, untested.id).id;
    runTask(store().update(untested));
    const ProjectTest retired = test("gone", TestStatus::retired);
    const Environment inUse = environment(0, fixedID("e7"));

    const struct {
        const char *name;
        GateKind kind;
        QUuid subject;
        std::string sentence;
    } cases[] = {
        {"no such item", GateKind::story, fixedID("99"), "The record has no item " + storedUUID(fixedID("99")) + "."},
        {"not a story", GateKind::story, idea.id, "A story gate runs on a story, and \u2018Idea\u2019 is not one."},
        {"only a discovered test", GateKind::story, unready.id,
         "\u2018Unready\u2019 has no approved tests selected; choose its tests with change_tests."},
        {"a removed environment", GateKind::story, moved.id,
         "The environment of \u2018Moved on\u2019 was removed, so its story gate has nowhere to run; pick the story "
         "up again first."},
        {"tests before the pick-up", GateKind::phase, barePhase.id,
         "Phase \u2018Empty\u2019 has no approved tests selected across its stories."},
        {"a phase not picked up", GateKind::phase, idlePhase.id,
         "\u2018Idle\u2019 has not been picked up; its phase gates run on its branch."},
        {"an epic without tests", GateKind::epic, bare.id,
         "\u2018Bare\u2019 has no approved tests selected across its stories."},
        {"an epic not picked up", GateKind::epic, idle.id,
         "\u2018Idle\u2019 has not been picked up; its epic gate runs on its branch."},
        {"a release not under way", GateKind::release, unversioned.id,
         "Release  is not under way, so its gate has nothing to run on."},
        {"a release without environment", GateKind::release, homeless.id,
         "Release 1.1.0 has no environment; its gate runs on its branch."},
        {"a test not approved", GateKind::test, retired.id,
         "\u2018gone\u2019 is retired; Run now runs an approved test."},
        {"a checkout in use", GateKind::test, approved.id,
         "The project checkout is in use by \u2018" + storedUUID(inUse.inUseByID.value())
             + "\u2019; run the test through that story\u2019s gate, or wait until it merges."},
    };
    for (const auto &each : cases)
        EXPECT_EQ(refusal(each.kind, each.subject), each.sentence) << each.name;

    // With every test retired the release gate has nothing to run.
    runTask(store().update([&] {
        ProjectTest gone = approved;
        gone.status = TestStatus::retired;
        return gone;
    }()));
    EXPECT_EQ(refusal(GateKind::release, untested.id), "The release gate has no approved tests to run.");
}

TEST_F(GatePlanTest, TheReleasePlanIsItsNamedTestsOnceThereIsOne)
{
    test("b");
    test("a");
    test("shelved", TestStatus::discovered, GateKind::release);
    ReleasePlan every = runTask(engine().releasePlan());
    EXPECT_EQ(names(every.tests), (Names{"a", "b"}));
    EXPECT_FALSE(every.named);

    test("smoke", TestStatus::approved, GateKind::release);
    ReleasePlan named = runTask(engine().releasePlan());
    EXPECT_EQ(names(named.tests), (Names{"smoke"}));
    EXPECT_TRUE(named.named);
}

TEST_F(GatePlanTest, PassesStandOnlyOnTheHeadsTreeAndNamedOrWholeRunAnyway)
{
    const ProjectTest a = test("a"), b = test("b"), c = test("c");
    const Item story = item("Story", Resolution::story);
    select(story, {a, b, c});
    const GatePlan planned = plan(GateKind::story, story.id);

    ran(GateKind::story, story.id, {{a, TestResult::passed}, {b, TestResult::failed}, {c, TestResult::passed}});
    GatePlan same = trim(planned, GateKind::story, story.id);
    EXPECT_EQ(names(same.tests), (Names{"b"}));
    EXPECT_EQ(names(same.standing), (Names{"a", "c"}));
    EXPECT_EQ(same.failedHere, (std::set<QUuid>{b.id}));

    const struct {
        const char *name;
        std::vector<QUuid> named;
        bool whole;
        Names tests;
        Names standing;
    } asked[] = {
        {"a named test runs though it passed", {c.id}, false, {"b", "c"}, {"a"}},
        {"the whole set", {}, true, {"a", "b", "c"}, {}},
    };
    for (const auto &each : asked) {
        const GatePlan trimmed = trim(planned, GateKind::story, story.id, each.named, each.whole);
        EXPECT_EQ(names(trimmed.tests), each.tests) << each.name;
        EXPECT_EQ(names(trimmed.standing), each.standing) << each.name;
        EXPECT_EQ(trimmed.failedHere, (std::set<QUuid>{b.id})) << each.name;
    }

    // A commit with the same files keeps the passes standing; the failure
    // was on another commit, so it is no rerun any more.
    commitSameTree();
    GatePlan unchanged = trim(planned, GateKind::story, story.id);
    EXPECT_EQ(names(unchanged.tests), (Names{"b"}));
    EXPECT_TRUE(unchanged.failedHere.empty());

    // Once the files change, what passed before runs again.
    commitChange("new files");
    GatePlan changed = trim(planned, GateKind::story, story.id);
    EXPECT_EQ(names(changed.tests), (Names{"a", "b", "c"}));
    EXPECT_TRUE(changed.standing.empty());

    // When everything would stand, everything runs.
    ran(GateKind::story, story.id, {{a, TestResult::passed}, {b, TestResult::passed}, {c, TestResult::passed}});
    GatePlan allPassed = trim(planned, GateKind::story, story.id);
    EXPECT_EQ(names(allPassed.tests), (Names{"a", "b", "c"}));
    EXPECT_TRUE(allPassed.standing.empty());

    // An aborted run proves nothing.
    commitSameTree();
    ran(GateKind::story, story.id, {{a, TestResult::passed}, {b, TestResult::failed}}, GateResult::aborted);
    EXPECT_EQ(names(trim(planned, GateKind::story, story.id).tests), (Names{"a", "b", "c"}));
}

TEST_F(GatePlanTest, ANamedTestOutsideThePlanIsRefusedByNameOrId)
{
    const ProjectTest a = test("a"), b = test("b"), other = test("other");
    const Item story = item("Story", Resolution::story);
    select(story, {a, b});
    const GatePlan planned = plan(GateKind::story, story.id);
    EXPECT_EQ(trimRefusal(planned, GateKind::story, story.id, {a.id, other.id}),
              "\u2018other\u2019 is not one of this story gate\u2019s tests (a, b).");
    EXPECT_EQ(trimRefusal(planned, GateKind::story, story.id, {fixedID("77")}),
              "\u2018" + storedUUID(fixedID("77")) + "\u2019 is not one of this story gate\u2019s tests (a, b).");
}

TEST_F(GatePlanTest, LargerGatesCountWhatSmallerGatesPassedOnTheSameTree)
{
    const Epic epic = pickedUpEpic("Cart", 1);
    const Phase phase = add(phaseRecord(epic.id, 0, "Basket"), "f1");
    const ProjectTest a = test("a"), b = test("b"), c = test("c"), d = test("d");
    const Item first = item("First", Resolution::story, epic.id, phase.id);
    const Item second = item("Second", Resolution::story, epic.id, phase.id);
    const Item idea = item("Idea", std::nullopt, epic.id, phase.id);
    select(first, {a, b});
    select(second, {b, c});
    select(idea, {d});

    // Passed before the files changed: not counted.
    ran(GateKind::story, second.id, {{c, TestResult::passed}});
    commitChange("merged");
    ran(GateKind::story, first.id, {{a, TestResult::passed}, {b, TestResult::passed}});
    ran(GateKind::story, second.id, {{b, TestResult::passed}});
    commitSameTree();

    const GatePlan phased = trim(plan(GateKind::phase, phase.id), GateKind::phase, phase.id, {a.id});
    EXPECT_EQ(counted(phased), (Names{"a from First", "b from First"}));
    EXPECT_EQ(names(phased.tests), (Names{"c", "d"}));

    ran(GateKind::phase, phase.id, {{c, TestResult::passed}, {d, TestResult::passed}});
    const GatePlan epicPlan = trim(plan(GateKind::epic, epic.id), GateKind::epic, epic.id);
    EXPECT_EQ(counted(epicPlan), (Names{"a from First", "b from First", "c from phase 1"}));
    EXPECT_TRUE(epicPlan.tests.empty());

    const GatePlan whole = trim(plan(GateKind::phase, phase.id), GateKind::phase, phase.id, {}, true);
    EXPECT_TRUE(whole.counted.empty());
    EXPECT_EQ(names(whole.tests), (Names{"a", "b", "c", "d"}));
}

TEST_F(GatePlanTest, AReleaseGateStandsOnItsOwnRunsSinceItStartedAndCountsItsEpicGates)
{
    const ProjectTest a = test("a"), b = test("b"), c = test("c");
    const Epic cart = startedEpic("Cart");
    Release release = releaseRecord("3.0.0");
    release.startedAt = clock.now() + std::chrono::seconds(30);
    release = runTask(store().insert(release));
    release.environmentID = environment(2, release.id).id;
    release = runTask(store().update(release));
    runTask(store().insert(ReleaseEpic(release.id, cart.id, 1)));

    // Before the release started: this pass does not stand.
    ran(GateKind::release, release.id, {{a, TestResult::passed}, {b, TestResult::failed}});
    clock.advance(std::chrono::seconds(60));
    ran(GateKind::release, release.id, {{b, TestResult::passed}, {c, TestResult::failed}});
    ran(GateKind::epic, cart.id, {{c, TestResult::passed}});

    const GatePlan planned = plan(GateKind::release, release.id);
    const GatePlan trimmed = trim(planned, GateKind::release, release.id);
    EXPECT_EQ(names(trimmed.tests), (Names{"a"}));
    EXPECT_EQ(names(trimmed.standing), (Names{"b"}));
    EXPECT_EQ(counted(trimmed), (Names{"c from the epic gate of \u2018Cart\u2019"}));

    const Epic gone = startedEpic("Gone");
    runTask(store().insert(ReleaseEpic(release.id, gone.id, 2)));
    runTask(store().remove<Epic>(gone.id));
    EXPECT_EQ(trimRefusal(planned, GateKind::release, release.id, {}),
              "The record has no epic " + storedUUID(gone.id) + ".");
}

} // namespace
} // namespace quorl::testing
