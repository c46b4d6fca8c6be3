#include "overview_fixture.h"

#include "core/quorl_error.h"
#include "record/store_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using OverviewLoad = OverviewTest;

std::vector<std::string> namesUnder(const LifecycleOverview &overview, GoingOn::State state)
{
    for (const GoingOn &line : overview.goingOn)
        if (line.state == state)
            return line.names;
    return {};
}

TEST_F(OverviewLoad, AnEmptyRecordGivesTheSevenBadges)
{
    const LifecycleOverview loaded = overview();
    const std::map<WorkspaceSection, TabCount> tabs = {
        {WorkspaceSection::home, {0, std::nullopt, "0 need you"}},
        {WorkspaceSection::planning, {0, 0, "0 items · 0 being explored, 0 waiting on you"}},
        {WorkspaceSection::stories, {0, 0, "0 stories ready to build"}},
        {WorkspaceSection::epics, {0, 0, "0 epics · 0 in progress"}},
        {WorkspaceSection::releases, {0, 0, "0 releases not yet out · 0 under way · 0 ready epics in no release"}},
        {WorkspaceSection::tests, {0, 0, "0 tests · 0 running"}},
        {WorkspaceSection::surfaces, {0, 0, "0 surfaces · 0 showing"}},
    };
    EXPECT_EQ(loaded.tabs, tabs);
    EXPECT_TRUE(loaded.goingOn.empty());
    EXPECT_TRUE(loaded.housekeeping.empty());
    EXPECT_EQ(loaded.environments, 0);
    EXPECT_EQ(loaded, LifecycleOverview(loaded)) << "equal loads compare equal";

    addInput(InputKind::signOff, addItem("Offline mode").id);
    EXPECT_EQ(overview().tabs.at(WorkspaceSection::home).help, "1 needs you");
}

TEST_F(OverviewLoad, KeepsTheWarningsOfTheLastTwoWeeks)
{
    clock.advance(30 * 24h);
    const Date now = clock.now();
    addWarning("Old", now - 1'209'600s);
    addWarning("Recent", now - 1'209'599s);
    add(Event(now - 10s, EventKind::warning, EventSubjectKind::queue, store->projectID()));
    addWarning("Newest", now - 1s);
    // The builders move the clock on; the load is asked as of `now`.
    const LifecycleOverview loaded = runTask(LifecycleOverview::load(store, now, log));
    EXPECT_THAT(loaded.warnings, ElementsAre("Newest", "Recent"));
}

TEST_F(OverviewLoad, OpenWorkingStretchesSayWhatIsGoingOn)
{
    const Item explored = addItem("Offline mode");
    const Item coded = addItem("Sign-in page", Resolution::story);
    const Item planned = addItem("Planned away", Resolution::planned);
    const Item ended = addItem("Ended", Resolution::story);
    const Item waiting = addItem("Waiting", Resolution::story);
    addWorking(StretchSubjectKind::story, explored.id);
    addWorking(StretchSubjectKind::story, coded.id);
    // The developer's conversation about the same story adds no second name.
    addWorking(StretchSubjectKind::conversation,
               addConversationAbout(ConversationAboutKind::story, coded.id, ConversationRole::developer).id);
    addWorking(StretchSubjectKind::story, planned.id);
    addWorking(StretchSubjectKind::story, ended.id, clock.now());
    addWorking(StretchSubjectKind::story, waiting.id, std::nullopt, StretchKind::waitingForInput);

    const Epic phases = addEpic("In phases");
    atPhases(phases.id);
    const Epic atGate = addEpic("Sync");
    atPhases(atGate.id);
    complete(Stage::epic(EpicStage::phases), atGate.id);
    addWorking(StretchSubjectKind::epic, phases.id);
    addWorking(StretchSubjectKind::conversation,
               addConversationAbout(ConversationAboutKind::epic, atGate.id, ConversationRole::coordinator).id);

    addWorking(StretchSubjectKind::release, addRelease("1.4.0").id);
    addWorking(StretchSubjectKind::release, addRelease().id);
    addWorking(StretchSubjectKind::conversation,
               addConversationAbout(ConversationAboutKind::release, addRelease().id,
                                    ConversationRole::releaseAgent)
                   .id);

    const LifecycleOverview loaded = overview();
    EXPECT_THAT(namesUnder(loaded, GoingOn::State::exploring), ElementsAre("Offline mode"));
    EXPECT_THAT(namesUnder(loaded, GoingOn::State::coding), ElementsAre("Sign-in page"));
    EXPECT_THAT(namesUnder(loaded, GoingOn::State::releasing),
                ElementsAre("A release", "Release ", "Release 1.4.0", "Sync"));
    ASSERT_EQ(loaded.goingOn.size(), 3u);
    EXPECT_EQ(loaded.goingOn[0].state, GoingOn::State::exploring);
    EXPECT_EQ(loaded.goingOn[2].label(), "4 releasing");
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::planning).help, "1 item · 1 being explored, 0 waiting on you");
}

TEST_F(OverviewLoad, RunningGatesAreNamedByTheirSubjects)
{
    const Epic sync = addEpic("Sync");
    const Phase first = addPhase(sync.id, 0);
    addRunningGate(GateKind::phase, first.id);
    addRunningGate(GateKind::epic, sync.id);
    addRunningGate(GateKind::test, add(testRecord("smoke")).id);
    addRunningGate(GateKind::release, addRelease("2.0.0").id);
    addRunningGate(GateKind::release, QUuid::createUuid());
    const Item story = addItem("alpha", Resolution::story);
    addRunningGate(GateKind::story, story.id);
    addRunningGate(GateKind::story, addItem("Beta", Resolution::story).id);
    add(GateRun(GateKind::story, story.id, "abc1234", GateRequester::quorl, clock.now(), clock.now(),
                GateResult::green));

    const LifecycleOverview loaded = overview();
    EXPECT_THAT(namesUnder(loaded, GoingOn::State::gate),
                ElementsAre("Beta", "Release  · release gate", "Release 2.0.0 · release gate", "Sync · epic gate",
                            "Sync · phase 1", "alpha", "smoke · run now"));
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::tests), (TabCount{7, 1, "1 test · 7 running"}))
        << "every kind of running gate counts, finished ones do not";
}

TEST_F(OverviewLoad, CountsTheSectionBadges)
{
    // Stories: only one outside an epic, without a developer and not merged.
    addItem("Ready", Resolution::story);
    const Item merged = addItem("Merged", Resolution::story);
    complete(Stage::story(StoryStage::merged), merged.id);
    const Item voided = addItem("Voided merge", Resolution::story);
    complete(Stage::story(StoryStage::merged), voided.id);
    voidCompletion(Stage::story(StoryStage::merged), voided.id);
    pickUp(addItem("Picked up", Resolution::story));

    // Planning: one item explored that also waits on the person.
    const Item item = addItem("Offline mode");
    addWorking(StretchSubjectKind::story, item.id);
    addInput(InputKind::investigate, item.id);
    addInput(InputKind::investigate, addItem("Crash").id);

    // Epics: a finished one counts nowhere, one not picked up in the total.
    addStartedEpic("Building", true);
    addStartedEpic("Queued", false);
    const Epic finished = addStartedEpic("Finished", true);
    for (EpicStage stage : {EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate, EpicStage::retro})
        complete(Stage::epic(stage), finished.id);
    release(finished.id);
    const Epic ready = addStartedEpic("Ready epic", true);
    for (EpicStage stage : {EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate})
        complete(Stage::epic(stage), ready.id);
    const Epic out = addStartedEpic("Out", true);
    for (EpicStage stage : {EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate})
        complete(Stage::epic(stage), out.id);
    release(out.id);
    addRelease("1.0.0");
    addRelease();

    const LifecycleOverview loaded = overview();
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::stories), (TabCount{2, 2, "2 stories ready to build"}));
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::planning),
              (TabCount{2, 2, "2 items · 1 being explored, 2 waiting on you"}));
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::epics), (TabCount{3, 4, "4 epics · 3 in progress"}));
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::releases),
              (TabCount{2, 2, "2 releases not yet out · 1 under way · 1 ready epic in no release"}));
}

TEST_F(OverviewLoad, CountsTheNumberedEnvironmentsAndTheirDisk)
{
    Environment own = environmentRecord(0, "/tmp/project");
    own.mode = EnvironmentMode::checkout;
    own.diskKB = 500;
    add(own);
    Environment first = environmentRecord(1, "/tmp/one");
    first.diskKB = 2048;
    add(first);
    add(environmentRecord(2, "/tmp/two"));
    Environment removed = environmentRecord(3, "/tmp/three");
    removed.status = EnvironmentStatus::removed;
    removed.diskKB = 9000;
    add(removed);
    const LifecycleOverview loaded = overview();
    EXPECT_EQ(loaded.environments, 2);
    EXPECT_EQ(loaded.environmentDiskKB, 2048);
}

TEST_F(OverviewLoad, LeavesOutWhatNamesAMissingRecordAndLogsTheGap)
{
    const Item story = addItem("Removed story", Resolution::story);
    addRunningGate(GateKind::story, story.id);
    runTask(store->remove<Item>(story.id));
    const Item exploring = addItem("Offline mode");
    addWorking(StretchSubjectKind::story, exploring.id);
    const RoleConversation conversation = addConversationAbout(ConversationAboutKind::epic, QUuid::createUuid());
    addWorking(StretchSubjectKind::conversation, conversation.id);
    const RoleConversation removed = addConversationAbout(ConversationAboutKind::item, exploring.id);
    addWorking(StretchSubjectKind::conversation, removed.id);
    runTask(store->remove<RoleConversation>(removed.id));
    addRunningGate(GateKind::test, QUuid::createUuid());

    const LifecycleOverview loaded = overview();
    EXPECT_THAT(namesUnder(loaded, GoingOn::State::exploring), ElementsAre("Offline mode"));
    EXPECT_TRUE(namesUnder(loaded, GoingOn::State::gate).empty());
    EXPECT_EQ(loaded.tabs.at(WorkspaceSection::tests).live, 2) << "the runs still run";
    EXPECT_THAT(logged(), ElementsAre("A working stretch names a missing epic.",
                                      "A working stretch names a conversation the record does not have.",
                                      "A running gate names a missing story.", "A running test names a missing test."));
}

TEST_F(OverviewLoad, AReadErrorStillFails)
{
    addItem("Offline mode");
    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE gate_runs"); }));
    const std::string failure = failureOf([&] { overview(); });
    EXPECT_THAT(failure, HasSubstr("gate_runs"));
}

} // namespace
} // namespace quorl::testing
