#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_runs.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/types/epic.h"
#include "record/types/stage.h"
#include "record/types/subtask.h"
#include "record/types/event.h"
#include "support/failure_of.h"
#include "test_record_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorl::testing {
namespace {

class TestRunsTest : public TestRecordFixture {
protected:
    template<typename F>
    auto read(F body)
    {
        return runTask(store->perform(std::move(body)));
    }
    std::vector<TestRuns::Running> running()
    {
        return read([](StoreSession &session) { return TestRuns::running(session); });
    }
    std::vector<TestRuns::Run> runs(const ProjectTest &test, std::optional<Date> since = std::nullopt)
    {
        return read([id = test.id, since](StoreSession &session) { return TestRuns::runs(session, id, since); });
    }
    std::vector<LeanStory> selecting(const ProjectTest &test)
    {
        return read([id = test.id, at = now](StoreSession &session) { return TestRuns::selecting(session, id, at); });
    }
    std::string subject(const GateRun &gate)
    {
        return read([gate](StoreSession &session) { return TestRuns::subject(session, gate); });
    }
    Release addStartedRelease(std::optional<std::string> version, Date startedAt)
    {
        Release release = releaseRecord(std::move(version));
        release.startedAt = startedAt;
        return add(std::move(release));
    }
};

TEST_F(TestRunsTest, RunningGatesCoverTheTestsOfTheirSubjectAndKeepEmptySets)
{
    const ProjectTest login = addTest("Login");
    const ProjectTest cart = addTest("Cart");
    const ProjectTest found = addTest("Found", TestStatus::discovered);
    const ProjectTest old = addTest("Old", TestStatus::retired);
    const Epic epic = add(epicRecord("Checkout"));
    const Phase phase = add(phaseRecord(epic.id, 0, "First"));
    const Phase empty = add(phaseRecord(epic.id, 1, "Second"));
    Item story = addWorkedStory("Pay by card");
    story.epicID = epic.id;
    story.phaseID = phase.id;
    story = runTask(store->update(story));
    Item other = addWorkedStory("Gift cards");
    other.epicID = epic.id;
    other = runTask(store->update(other));
    select(story, login);
    select(other, cart);
    select(other, found, false);

    addGate(GateKind::story, story.id, secondsAgo(600));
    const GateRun storyGate = addGate(GateKind::story, story.id, secondsAgo(500), std::nullopt);
    const GateRun phaseGate = addGate(GateKind::phase, phase.id, secondsAgo(400), std::nullopt);
    const GateRun emptyPhase = addGate(GateKind::phase, empty.id, secondsAgo(300), std::nullopt);
    const GateRun epicGate = addGate(GateKind::epic, epic.id, secondsAgo(200), std::nullopt);
    const GateRun releaseGate = addGate(GateKind::release, QUuid::createUuid(), secondsAgo(100), std::nullopt);
    const GateRun testGate = addGate(GateKind::test, old.id, secondsAgo(50), std::nullopt);

    const std::vector<TestRuns::Running> expected{
        {storyGate, {login.id}},         {phaseGate, {login.id}}, {emptyPhase, {}},
        {epicGate, {login.id, cart.id}}, {releaseGate, {login.id, cart.id}}, {testGate, {old.id}},
    };
    EXPECT_EQ(running(), expected) << "in creation order; the release covers approved tests only";
}

TEST_F(TestRunsTest, RunsAreNewestGateFirstWithAnInclusiveStart)
{
    const ProjectTest test = addTest("Login");
    const GateRunTest older = addRun(test, secondsAgo(300), TestResult::passed);
    const GateRun shared = addGate(GateKind::story, QUuid::createUuid(), secondsAgo(100));
    const GateRunTest first = addResult(shared, test, TestResult::failed);
    const GateRunTest second = addResult(shared, test, TestResult::passed);
    const GateRunTest newest = addRun(test, secondsAgo(10), TestResult::skipped);
    addRun(addTest("Other"), secondsAgo(5), TestResult::passed);

    const auto ids = [](const std::vector<TestRuns::Run> &found) {
        std::vector<QUuid> lines;
        for (const TestRuns::Run &run : found)
            lines.push_back(run.line.id);
        return lines;
    };
    EXPECT_EQ(ids(runs(test)), (std::vector<QUuid>{newest.id, second.id, first.id, older.id}))
        << "equal starts keep the newer row first";
    EXPECT_EQ(ids(runs(test, secondsAgo(100))), (std::vector<QUuid>{newest.id, second.id, first.id}))
        << "a gate that started exactly at the bound stays";
    EXPECT_EQ(ids(runs(test, secondsAgo(99))), (std::vector<QUuid>{newest.id}));
    EXPECT_EQ(runs(test).front().gate.kind, GateKind::test);
}

TEST_F(TestRunsTest, ARunWhoseGateRunIsGoneFailsEvenOutsideTheWindow)
{
    const ProjectTest test = addTest("Login");
    addRun(test, secondsAgo(10), TestResult::passed);
    const GateRun gone = addGate(GateKind::test, test.id, daysAgo(40));
    addResult(gone, test, TestResult::failed);
    remove<GateRun>(gone.id);

    for (const std::optional<Date> since : {std::optional<Date>(), std::optional<Date>(daysAgo(30))})
        EXPECT_EQ(failureOf([&] { runs(test, since); }), "A test's run names a gate run the record does not have.");
}

TEST_F(TestRunsTest, TheMedianCountsOnlyRunsThatWereNotSkippedAndHaveADuration)
{
    struct Case {
        const char *name;
        std::vector<std::pair<TestResult, std::optional<std::int64_t>>> runs;
        std::optional<double> median;
    };
    const std::vector<Case> cases{
        {"none", {}, std::nullopt},
        {"odd count", {{TestResult::passed, 4000}, {TestResult::failed, 1200}, {TestResult::passed, 1500}}, 1.5},
        {"even count", {{TestResult::passed, 1500}, {TestResult::passed, 1200}}, 1.35},
        {"one", {{TestResult::passed, 900}}, 0.9},
        {"skipped only", {{TestResult::skipped, 900}}, std::nullopt},
        {"no durations", {{TestResult::passed, std::nullopt}, {TestResult::failed, std::nullopt}}, std::nullopt},
        {"skipped left out", {{TestResult::skipped, 100}, {TestResult::passed, 2000}, {TestResult::passed, std::nullopt}},
         2.0},
        {"half a millisecond", {{TestResult::passed, 1}, {TestResult::passed, 2}}, 0.0015},
    };
    const GateRun gate(GateKind::test, QUuid::createUuid(), "abc", GateRequester::person, now);
    for (const Case &one : cases) {
        std::vector<TestRuns::Run> given;
        for (const auto &[result, duration] : one.runs)
            given.push_back({GateRunTest(gate.id, QUuid::createUuid(), result, duration, false), gate});
        const std::optional<double> median = TestRuns::median(given);
        ASSERT_EQ(median.has_value(), one.median.has_value()) << one.name;
        if (median) {
            EXPECT_DOUBLE_EQ(*median, *one.median) << one.name;
        }
    }
}

TEST_F(TestRunsTest, SelectingListsWorkedStoriesThatAreNotMerged)
{
    const ProjectTest test = addTest("Login");
    const Item merged = addWorkedStory("Merged");
    const Item reopened = addWorkedStory("Reopened");
    const Item working = addWorkedStory("Working");
    const Item idle = add(itemRecord("Nobody on it", Resolution::story));
    for (const Item *story : {&merged, &reopened, &working, &idle})
        select(*story, test);
    add(StageCompletion(Stage::story(StoryStage::merged), merged.id, now, Party::quorl()));
    StageCompletion voided(Stage::story(StoryStage::merged), reopened.id, now, Party::quorl());
    voided.voidedAt = now;
    add(std::move(voided));

    std::vector<std::string> titles;
    for (const LeanStory &row : selecting(test))
        titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Reopened", "Working"}))
        << "a voided merge lists the story again";
}

TEST_F(TestRunsTest, ATestOfStoriesThatDoNotQualifyGetsNoReleaseRows)
{
    addStartedRelease(std::nullopt, daysAgo(3));
    const ProjectTest mergedOnly = addTest("Merged only");
    const Item merged = addWorkedStory("Merged");
    select(merged, mergedOnly);
    add(StageCompletion(Stage::story(StoryStage::merged), merged.id, now, Party::quorl()));
    const ProjectTest idleOnly = addTest("Idle only");
    select(add(itemRecord("Nobody on it", Resolution::story)), idleOnly);

    EXPECT_TRUE(selecting(mergedOnly).empty());
    EXPECT_TRUE(selecting(idleOnly).empty());
}

TEST_F(TestRunsTest, ATestNoStorySelectsIsShownAgainstTheStartedReleases)
{
    const ProjectTest test = addTest("Login");
    select(addWorkedStory("Trimmed"), test, false);
    EXPECT_TRUE(selecting(test).empty()) << "no started release";

    add(releaseRecord());
    const Release waiting = addStartedRelease(std::nullopt, daysAgo(3));
    const Release building = addStartedRelease("1.4.0", daysAgo(2));
    addGate(GateKind::release, building.id, secondsAgo(125), std::nullopt);
    const Release unversioned = addStartedRelease(std::nullopt, daysAgo(1));
    addGate(GateKind::release, unversioned.id, secondsAgo(60), std::nullopt);

    const std::vector<LeanStory> rows = selecting(test);
    ASSERT_EQ(rows.size(), 3u) << "an unstarted release is left out";
    const std::string threeDays = LifecycleClock::span(3 * 86400, false);
    EXPECT_EQ(rows[0].id, waiting.id);
    EXPECT_EQ(rows[0].subject, waiting.id);
    EXPECT_EQ(rows[0].title, "Release not built yet");
    EXPECT_EQ(rows[0].bar, LeanStory::Bar(LeanStory::Label{"Tests", SegmentState::next}));
    EXPECT_EQ(rows[0].time, threeDays);
    EXPECT_EQ(rows[0].timeHelp, "Started " + threeDays + " ago \u00b7 runs at its release gate");
    EXPECT_FALSE(rows[0].isStory);
    EXPECT_EQ(rows[0].input, std::nullopt);

    EXPECT_EQ(rows[1].title, "Release 1.4.0");
    EXPECT_EQ(rows[1].bar, LeanStory::Bar(LeanStory::Label{"Tests", SegmentState::running}));
    EXPECT_EQ(rows[1].time, LifecycleClock::span(125, true));
    EXPECT_EQ(rows[1].timeHelp, "Release gate running for " + LifecycleClock::span(125, true));

    EXPECT_EQ(rows[2].bar, LeanStory::Bar(LeanStory::Label{"Tests", SegmentState::next}))
        << "a running gate counts only for a release under way";
    EXPECT_EQ(rows[2].time, LifecycleClock::span(86400, false));
}

// A catalogue's load asks of every test in one job, and most stories select
// several tests: a story judged or read for one test must give every other
// test the answer a read of that test alone gives, whichever test asks
// first.
TEST_F(TestRunsTest, SelectionsOfOneJobAnswerEachTestAsItsOwnReadDoes)
{
    const Release started = addStartedRelease("2.0.0", daysAgo(2));
    const ProjectTest login = addTest("Login");
    const ProjectTest cart = addTest("Cart");
    const ProjectTest trimmed = addTest("Trimmed");
    const ProjectTest lonely = addTest("Lonely");
    const ProjectTest mergedOnly = addTest("Merged only");
    const Item shared = addWorkedStory("Shared");
    const Item merged = addWorkedStory("Merged");
    const Item idle = add(itemRecord("Nobody on it", Resolution::story));
    const Item own = addWorkedStory("Cart only");
    for (const ProjectTest *test : {&login, &cart, &mergedOnly})
        select(merged, *test);
    select(shared, login);
    select(shared, cart);
    select(idle, login);
    select(own, cart);
    select(shared, trimmed, false);
    add(StageCompletion(Stage::story(StoryStage::merged), merged.id, now, Party::quorl()));
    // Neither a deleted link nor a deleted story selects anything.
    remove<StoryTest>(select(own, login).id);
    const Item gone = addWorkedStory("Gone");
    select(gone, login);
    remove<Item>(gone.id);
    // A merge taken back, voided or deleted, leaves the story selecting.
    const Item voided = addWorkedStory("Merge voided");
    const Item unmerged = addWorkedStory("Merge deleted");
    for (const Item *story : {&voided, &unmerged})
        select(*story, cart);
    StageCompletion voidedMerge(Stage::story(StoryStage::merged), voided.id, now, Party::quorl());
    voidedMerge.voidedAt = now;
    add(std::move(voidedMerge));
    remove<StageCompletion>(add(StageCompletion(Stage::story(StoryStage::merged), unmerged.id, now, Party::quorl())).id);

    const std::vector<const ProjectTest *> order{&mergedOnly, &cart, &lonely, &login, &trimmed, &cart};
    std::vector<std::vector<LeanStory>> together;
    // Every test's links are walked on a connection beside the session's
    // where the job has one, while the session reads the stories.
    const struct {
        TestRuns::Selections::Asking asking;
        bool beside;
        const char *name;
    } cases[] = {
        {TestRuns::Selections::Asking::fewTests, false, "a few"},
        {TestRuns::Selections::Asking::everyTest, false, "every test"},
        {TestRuns::Selections::Asking::everyTest, true, "every test, the links read beside"},
    };
    for (const auto &each : cases) {
        bool besideOpened = false;
        together = read([&order, &each, &besideOpened, at = now](StoreSession &session) {
            const std::unique_ptr<RecordReadBeside> beside = each.beside ? RecordReadBeside::open(session) : nullptr;
            besideOpened = beside != nullptr;
            TestRuns::Selections selections(session, at, each.asking, beside.get());
            std::vector<std::vector<LeanStory>> answers;
            for (const ProjectTest *test : order)
                answers.push_back(selections.of(test->id));
            return answers;
        });
        EXPECT_EQ(besideOpened, each.beside) << each.name;
        ASSERT_EQ(together.size(), order.size());
        for (std::size_t index = 0; index < order.size(); ++index)
            EXPECT_EQ(together[index], selecting(*order[index]))
                << order[index]->name << ", asked " << index + 1 << ". of " << each.name;
    }

    auto titles = [](const std::vector<LeanStory> &rows) {
        std::vector<std::string> found;
        for (const LeanStory &row : rows)
            found.push_back(row.title);
        return found;
    };
    EXPECT_EQ(titles(together[1]), (std::vector<std::string>{"Shared", "Cart only", "Merge voided", "Merge deleted"}));
    EXPECT_EQ(titles(together[3]), (std::vector<std::string>{"Shared"}));
    EXPECT_TRUE(together[0].empty()) << "its one story is merged";
    for (const std::size_t released : {std::size_t(2), std::size_t(4)}) {
        ASSERT_EQ(together[released].size(), 1u) << "no story selects " << order[released]->name;
        EXPECT_EQ(together[released][0].id, started.id);
    }
}

// The Tests page's list draws one story a test and names the others: each
// test's first story is the row the test's own read gives, whole, and every
// other that read's story in its place, named only; a test no story selects
// still gets the started releases.
TEST_F(TestRunsTest, FirstOfEachReadsEachTestsFirstStoryWholeAndNamesTheRest)
{
    addStartedRelease("2.0.0", daysAgo(2));
    const ProjectTest login = addTest("Login");
    const ProjectTest cart = addTest("Cart");
    const ProjectTest lonely = addTest("Lonely");
    const ProjectTest mergedOnly = addTest("Merged only");
    const Epic epic = add(epicRecord("Checkout"));
    std::vector<Item> worked;
    for (const char *title : {"Cart only", "Shared", "Cart later"}) {
        Item story = addWorkedStory(title);
        story.epicID = epic.id;
        worked.push_back(runTask(store->update(story)));
    }
    const Item merged = addWorkedStory("Merged");
    const Item idle = add(itemRecord("Nobody on it", Resolution::story));
    for (const ProjectTest *test : {&login, &cart, &mergedOnly})
        select(merged, *test);
    select(worked[1], login);
    for (const Item &story : worked)
        select(story, cart);
    select(idle, cart);
    add(StageCompletion(Stage::story(StoryStage::merged), merged.id, now, Party::quorl()));

    const std::vector<QUuid> tests{login.id, cart.id, lonely.id, mergedOnly.id};
    for (const TestRuns::Selections::Asking asking :
         {TestRuns::Selections::Asking::fewTests, TestRuns::Selections::Asking::everyTest}) {
        SCOPED_TRACE(asking == TestRuns::Selections::Asking::everyTest ? "every test" : "a few");
        const std::map<QUuid, std::vector<LeanStory>> firsts = read([&tests, asking, at = now](StoreSession &session) {
            TestRuns::Selections selections(session, at, asking);
            return selections.firstOfEach(tests);
        });
        ASSERT_EQ(firsts.size(), tests.size());
        for (const ProjectTest *test : {&login, &cart, &lonely, &mergedOnly}) {
            const std::vector<LeanStory> whole = selecting(*test);
            const std::vector<LeanStory> &drawn = firsts.at(test->id);
            ASSERT_EQ(drawn.size(), whole.size()) << test->name;
            if (whole.empty())
                continue;
            EXPECT_EQ(drawn[0], whole[0]) << test->name << ": its first story is read whole";
            for (std::size_t index = 1; index < whole.size(); ++index) {
                LeanStory named;
                named.id = whole[index].id;
                named.subject = whole[index].subject;
                named.title = whole[index].title;
                named.isStory = whole[index].isStory;
                named.epicID = whole[index].epicID;
                EXPECT_EQ(drawn[index], named) << test->name << ", story " << index + 1;
            }
        }
        ASSERT_EQ(firsts.at(cart.id).size(), 3u);
        EXPECT_EQ(firsts.at(cart.id)[1].title, "Shared") << "the story Login draws whole is named here";
        EXPECT_EQ(firsts.at(cart.id)[1].epicID, epic.id);
        EXPECT_TRUE(firsts.at(mergedOnly.id).empty()) << "its one story is merged";
        ASSERT_EQ(firsts.at(lonely.id).size(), 1u) << "no story selects it";
        EXPECT_EQ(firsts.at(lonely.id)[0].title, "Release 2.0.0");
    }
}

// The rows of a whole catalogue are read together; each must be the row
// the story's own read gives, warnings of its subtasks, deleted ones too,
// and of the story itself in their order with them.
TEST_F(TestRunsTest, ASelectingStoryIsTheRowItsOwnReadGives)
{
    const ProjectTest test = addTest("Login");
    const Item warned = addWorkedStory("Warned");
    const Item quiet = addWorkedStory("Quiet");
    select(warned, test);
    select(quiet, test);
    const Subtask live = add(Subtask(warned.id, 0, "log in", std::nullopt, "it logs in", "nothing", false));
    const Subtask gone = add(Subtask(warned.id, 1, "log out", std::nullopt, "it logs out", "nothing", false));
    add(Event(secondsAgo(30), EventKind::warning, EventSubjectKind::subtask, gone.id, {}, {}, std::string("Stale")));
    remove<Subtask>(gone.id);
    add(Event(secondsAgo(20), EventKind::warning, EventSubjectKind::subtask, live.id, {}, {}, std::string("Slow")));
    add(Event(secondsAgo(10), EventKind::warning, EventSubjectKind::story, warned.id, {}, {}, std::string("Late")));
    add(Event(secondsAgo(5), EventKind::warning, EventSubjectKind::story, quiet.id, {}, {}, std::string("Other")));
    remove<Event>(add(Event(secondsAgo(4), EventKind::warning, EventSubjectKind::story, quiet.id, {}, {},
                            std::string("Withdrawn")))
                      .id);

    const auto [together, alone] = read([test = test.id, warned = warned.id, quiet = quiet.id, at = now](
                                            StoreSession &session) {
        TestRuns::Selections selections(session, at, TestRuns::Selections::Asking::everyTest);
        return std::pair(selections.of(test),
                         std::vector<LeanStory>{LeanStories::read(session, warned, std::nullopt, std::nullopt, at),
                                                LeanStories::read(session, quiet, std::nullopt, std::nullopt, at)});
    });
    EXPECT_EQ(together, alone);
    ASSERT_EQ(together.size(), 2u);
    EXPECT_EQ(together[0].warnings, (std::vector<std::string>{"Late", "Slow", "Stale"}));
    EXPECT_EQ(together[1].warnings, (std::vector<std::string>{"Other"}));
}

TEST_F(TestRunsTest, SubjectsNameWhatTheGateRanOn)
{
    const Epic epic = add(epicRecord("Checkout"));
    const Phase phase = add(phaseRecord(epic.id, 1, "Second"));
    const Item story = add(itemRecord("Pay by card", Resolution::story));
    const ProjectTest test = addTest("Login");
    const QUuid unbuilt = add(releaseRecord()).id;
    Release versioned = releaseRecord("2.0.0");
    versioned.startedAt = now;
    const QUuid built = add(std::move(versioned)).id;
    const Epic goneEpic = add(epicRecord("Gone"));
    const Phase orphan = add(phaseRecord(goneEpic.id, 0, "Orphan"));
    remove<Epic>(goneEpic.id);

    struct Case {
        GateKind kind;
        QUuid subject;
        std::string text;
    };
    const QUuid ghost = QUuid::createUuid();
    const std::vector<Case> cases{
        {GateKind::story, story.id, "Pay by card"},
        {GateKind::phase, phase.id, "Checkout \u00b7 phase 2"},
        {GateKind::epic, epic.id, "Checkout"},
        {GateKind::release, unbuilt, "Release not built"},
        {GateKind::release, built, "Release 2.0.0"},
        {GateKind::test, test.id, "Login"},
        {GateKind::story, ghost, "A gate run names a missing story."},
        {GateKind::phase, ghost, "A gate run names a missing phase."},
        {GateKind::phase, orphan.id, "A gate run names a missing phase."},
        {GateKind::epic, ghost, "A gate run names a missing epic."},
        {GateKind::release, ghost, "A gate run names a missing release."},
        {GateKind::test, ghost, "A run names a missing test."},
    };
    for (const Case &one : cases) {
        const GateRun gate(one.kind, one.subject, "abc", GateRequester::quorl, now);
        std::string text;
        const std::string failure = failureOf([&] { text = subject(gate); });
        EXPECT_EQ(failure.empty() ? text : failure, one.text) << rawValue(one.kind);
    }
}

TEST_F(TestRunsTest, TriggersSayWhoStartedTheGate)
{
    struct Case {
        GateKind kind;
        GateRequester by;
        const char *text;
    };
    for (const Case &one : std::vector<Case>{{GateKind::test, GateRequester::person, "run now"},
                                              {GateKind::test, GateRequester::quorl, "run now"},
                                              {GateKind::story, GateRequester::person, "asked"},
                                              {GateKind::epic, GateRequester::quorl, "epic gate"},
                                              {GateKind::story, GateRequester::developer, "story gate"},
                                              {GateKind::release, GateRequester::quorl, "release gate"}})
        EXPECT_EQ(TestRuns::trigger(GateRun(one.kind, QUuid::createUuid(), "abc", one.by, now)), one.text);
}

} // namespace
} // namespace quorl::testing
