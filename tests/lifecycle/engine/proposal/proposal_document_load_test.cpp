#include "lifecycle/engine/proposal/proposal_document.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/store_session.h"
#include "record/types/event.h"

#include "record_builders.h"
#include "support/failure_of.h"

#include <QString>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using ProposalCheck = ProposalDocument::Check;

const Date day1 = Date(std::chrono::milliseconds(1772409600000)) + 12h;
const Date day2 = day1 + 24h;
const Date day3 = day1 + 48h;

// An epic entry and its snapshot built by hand; the record holds only what
// the load reads besides them (events, the writer, tests, questions).
class ProposalLoadTest : public RecordFixture {
protected:
    Epic epicRow = add(epicRecord("Checkout"), "e1");
    EpicEntry epic;
    WorkSnapshot snapshot;

    ProposalLoadTest()
    {
        epic.id = epicRow.id;
        epic.title = "Checkout";
        epic.createdAt = day1;
    }

    StoryEntry &addStory(std::string title, std::vector<TestEntry> tests = {})
    {
        StoryEntry story;
        story.id = fixedID("5" + std::to_string(snapshot.stories.size() + 1));
        story.title = std::move(title);
        story.tests = std::move(tests);
        epic.stories.push_back(story.id);
        snapshot.stories.push_back(story);
        return snapshot.stories.back();
    }

    void addPhase(std::string name, std::vector<QUuid> stories)
    {
        PhaseEntry phase;
        phase.id = fixedID("a" + std::to_string(epic.phases.size() + 1));
        phase.position = static_cast<std::int64_t>(epic.phases.size());
        phase.name = std::move(name);
        phase.stories = std::move(stories);
        epic.phases.push_back(phase);
    }

    void addEvent(EventKind kind, Date at)
    {
        add(Event(at, kind, EventSubjectKind::epic, epic.id, std::nullopt, std::nullopt, std::nullopt,
                  kind == EventKind::rePlan ? std::optional<std::string>("old plan") : std::nullopt));
    }

    ProposalDocument load()
    {
        snapshot.epics = {epic};
        return runTask(ProposalDocument::load(epic, std::make_shared<const WorkSnapshot>(snapshot), store, day3));
    }
};

TEST_F(ProposalLoadTest, KickerTakesTheFirstRuleThatApplies)
{
    Input withMinutes = inputRecord(InputKind::greenLight, epic.id);
    withMinutes.minutes = 12;
    epic.greenLightInput = withMinutes;
    EXPECT_EQ(load().kicker, "Waiting for your sign-off · ~12 min");
    epic.buildStartedAt = day2;
    const ProposalDocument replan = load();
    EXPECT_EQ(replan.kicker, "A re-plan waits for your sign-off · ~12 min");
    EXPECT_TRUE(replan.waiting && replan.replan && replan.approved);

    // A build started with no green-light event falls through to the later rules.
    epic.greenLightInput.reset();
    epic.planOutOfDateAt = day2;
    epic.signedOffAt = day1;
    EXPECT_EQ(load().kicker, "Out of date");
    epic.planOutOfDateAt.reset();
    EXPECT_EQ(load().kicker, "Signed off " + WorkFormat::date(day1));

    addEvent(EventKind::greenLight, day1);
    addEvent(EventKind::rePlan, day2);
    addEvent(EventKind::rePlan, day3);
    EXPECT_EQ(load().kicker, "Signed off " + WorkFormat::date(day1) + " · re-plan " + WorkFormat::date(day3));

    epic.buildStartedAt.reset();
    epic.signedOffAt.reset();
    epic.sentBack = true;
    EXPECT_EQ(load().kicker, "Sent back to the planner");
    epic.sentBack = false;
    const ProposalDocument draft = load();
    EXPECT_EQ(draft.kicker, "Draft");
    // Re-plans are shown only once the build has started.
    EXPECT_TRUE(draft.replans.empty());
}

TEST_F(ProposalLoadTest, AnOutOfDateSignedOffPlanIsBoth)
{
    epic.planOutOfDateAt = day2;
    epic.signedOffAt = day1;
    const ProposalDocument document = load();
    EXPECT_EQ(document.kicker, "Out of date");
    EXPECT_TRUE(document.outOfDate && document.signedOff);
}

TEST_F(ProposalLoadTest, WriterLineNamesTheOpeningConversationsRole)
{
    EXPECT_EQ(load().written, "written by the planner on " + WorkFormat::date(day1));
    RoleConversation developer = add(conversationRecord(ConversationRole::developer));
    Input input = inputRecord(InputKind::greenLight, epic.id);
    input.openedAt = day2;
    input.openedBy = Party::conversation(developer.id);
    epic.greenLightInput = input;
    EXPECT_EQ(load().written, "written by the developer on " + WorkFormat::date(day2));
    input.openedBy = Party::person();
    epic.greenLightInput = input;
    EXPECT_EQ(load().written, "written by the planner on " + WorkFormat::date(day2));
}

TEST_F(ProposalLoadTest, AnEpicWithNoStoriesPassesBothStoryChecks)
{
    const ProposalDocument document = load();
    ASSERT_EQ(document.numbers.size(), 5u);
    EXPECT_EQ(document.numbers[1], (ProposalDocument::Number{"stories", "0", "each a whole feature", false}));
    EXPECT_EQ(document.numbers[2], (ProposalDocument::Number{"your sign-offs", "0", "nothing visual to judge", false}));
    EXPECT_EQ(document.numbers[3], (ProposalDocument::Number{"testing", "—", "phase gates", false}));
    EXPECT_EQ(document.checks[0], (ProposalCheck{true, "Every story has a story gate.", std::nullopt}));
    EXPECT_EQ(document.checks[1], (ProposalCheck{true, "No two stories share a test set.", std::nullopt}));
}

TEST_F(ProposalLoadTest, ThreeStoriesWithOneTestSetGiveThreePairs)
{
    const TestEntry login{fixedID("71"), "login", std::nullopt};
    const TestEntry logout{fixedID("72"), "logout", std::nullopt};
    addStory("A", {login, logout});
    addStory("B", {logout, login});
    addStory("C", {login, logout});
    addStory("Bare");
    const ProposalDocument document = load();
    EXPECT_EQ(document.checks[0], (ProposalCheck{false, "Every story has a story gate.", std::string("No tests: Bare.")}));
    EXPECT_EQ(document.checks[1], (ProposalCheck{false, "No two stories share a test set.",
                                         std::string("A and B; A and C; B and C run the same tests: probably one "
                                                     "story.")}));
}

TEST_F(ProposalLoadTest, AnOverlapNamesThePairSharingTheMostTests)
{
    const TestEntry t1{fixedID("71"), "one", std::nullopt};
    const TestEntry t2{fixedID("72"), "two", std::nullopt};
    const TestEntry t3{fixedID("73"), "three", std::nullopt};
    addStory("A", {t3, t1, t2});
    addStory("B", {t1, t2});
    addStory("C", {t1, t2, t3, {fixedID("74"), "four", std::nullopt}});
    // A and B share two, A and C three, B and C two: A and C are named, in A's test order.
    EXPECT_EQ(load().checks[1], (ProposalCheck{true, "No two stories share a test set.",
                                       std::string("A and C share three, one, two only.")}));
}

TEST_F(ProposalLoadTest, PhaseGateSentencesAndResultsOnlyAfterTheBuildStarted)
{
    StoryEntry &first = addStory("A", {{fixedID("71"), "login", 90'000}});
    first.subtasks.push_back({});
    const QUuid firstID = first.id;
    const QUuid secondID = addStory("B").id;
    const QUuid thirdID = addStory("C").id;
    addPhase("Basket", {firstID});
    addPhase("Pay", {secondID, thirdID});
    addPhase("Ship", {});
    addPhase("Watch", {});
    epic.phases[0].tests = {{fixedID("71"), "login", 90'000}};
    epic.phases[1].gate = GateRun(GateKind::phase, epic.phases[1].id, "0123456789abcdef", GateRequester::quorl, day1,
                                  day2, GateResult::green);
    epic.phases[2].gate = GateRun(GateKind::phase, epic.phases[2].id, "abc", GateRequester::quorl, day1, day3);
    epic.phases[3].gate = GateRun(GateKind::phase, epic.phases[3].id, "abc", GateRequester::quorl, day1);

    const ProposalDocument before = load();
    ASSERT_EQ(before.phases.size(), 4u);
    EXPECT_EQ(before.phases[0].label, "Phase 1");
    EXPECT_EQ(before.phases[0].gate, "Phase gate: 1 test, ~2 min, on the epic tip " +
                                         QString::fromStdString(WorkFormat::merging(1))
                                             .replace(QStringLiteral("when"), QStringLiteral("once"))
                                             .toStdString() +
                                         ".");
    EXPECT_EQ(before.phases[1].gate, "Phase gate: 0 tests, on the epic tip once both merge. Starts when phase 1's "
                                     "gate is green.");
    for (const auto &phase : before.phases) {
        EXPECT_EQ(phase.result, std::nullopt);
        EXPECT_EQ(phase.running, std::nullopt);
    }
    EXPECT_EQ(before.phases[0].stories[0].gate, "login · ~1m 30s");
    EXPECT_EQ(before.phases[0].stories[0].chunks.size(), 1u);

    epic.buildStartedAt = day1;
    const ProposalDocument after = load();
    EXPECT_EQ(after.phases[0].result, std::nullopt);
    EXPECT_EQ(after.phases[1].result, "Phase gate green " + WorkFormat::date(day2) + " on 0123456");
    EXPECT_EQ(after.phases[1].resultTone, SegmentState::done);
    EXPECT_EQ(after.phases[2].result, "Phase gate stopped " + WorkFormat::date(day3));
    EXPECT_EQ(after.phases[2].resultTone, SegmentState::failed);
    EXPECT_EQ(after.phases[3].result, "Phase gate running since " + WorkFormat::clock(day1));
    EXPECT_EQ(after.phases[3].running, epic.phases[3].id);
    EXPECT_EQ(after.phases[3].resultTone, SegmentState::running);
}

TEST_F(ProposalLoadTest, ReleaseResultOnlyAfterTheBuildStarted)
{
    epic.releaseGate = GateRun(GateKind::epic, epic.id, "abc", GateRequester::quorl, day1, day2);
    epic.warnings = {"Stalled"};
    const ProposalDocument before = load();
    EXPECT_EQ(before.releaseResult, std::nullopt);
    EXPECT_TRUE(before.warnings.empty());
    epic.buildStartedAt = day1;
    const ProposalDocument after = load();
    EXPECT_EQ(after.releaseResult, "Epic gate stopped " + WorkFormat::date(day2));
    EXPECT_FALSE(after.releaseRunning);
    EXPECT_EQ(after.warnings, std::vector<std::string>{"Stalled"});
    // The same record builds an equal document.
    EXPECT_EQ(load(), after);
}

TEST_F(ProposalLoadTest, AnyFailedReadFailsTheWholeLoad)
{
    // The scope links are read after the events, the writer and the tests;
    // the load ends with that read's own error.
    addStory("A");
    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE scope_surfaces"); }));
    EXPECT_NE(failureOf([&] { load(); }).find("scope_surfaces"), std::string::npos);
}

} // namespace
} // namespace quorl::testing
