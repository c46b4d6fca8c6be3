#include "work_record_fixture.h"

#include "../../../bench/work_record_generator.h"
#include "../store_work_reads.h"
#include "lifecycle/engine/snapshot/work_reads.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/setup/environment.h"
#include "record/setup/scope.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/item_scope.h"
#include "record/types/subtask.h"

#include "record/types/story_test.h"
#include "record/types/stretch.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace quorl::testing {
namespace {

using Load = WorkRecordTest;

TEST_F(Load, EmptyRecordKeepsWhatTheCallerPassed)
{
    const WorkSnapshot snapshot = load("23:00");
    EXPECT_TRUE(snapshot.epics.empty());
    EXPECT_TRUE(snapshot.stories.empty());
    EXPECT_EQ(snapshot.now, clock.now());
    EXPECT_EQ(snapshot.tonightAt, "23:00");
}

TEST_F(Load, EpicsStandInTheirColumns)
{
    struct Case {
        const char *name;
        bool started;
        bool pickedUp;
        std::vector<EpicStage> completed;
        bool voidGate;
        EpicColumn column;
        bool ready;
    };
    const std::vector<EpicStage> all{EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate,
                                     EpicStage::retro};
    const Case cases[] = {
        // Other dates and completions never lift an epic out of proposals.
        {"unstarted", false, true, all, false, EpicColumn::proposals, true},
        {"queued", true, false, {}, false, EpicColumn::queued, false},
        {"building", true, true, {EpicStage::proposal}, false, EpicColumn::inProgress, false},
        {"ready", true, true, {EpicStage::gate}, false, EpicColumn::retro, true},
        {"done", true, true, all, false, EpicColumn::history, true},
        {"voided gate", true, true, {EpicStage::gate}, true, EpicColumn::inProgress, false},
    };
    std::vector<QUuid> ids;
    for (const Case &each : cases) {
        Epic epic = addEpic(each.name);
        if (each.started) {
            epic.signedOffAt = clock.now();
            epic.buildStartedAt = clock.now();
        }
        if (each.pickedUp)
            epic.pickedUpAt = clock.now();
        change(epic);
        for (EpicStage stage : each.completed)
            complete(Stage::epic(stage), epic.id);
        if (each.voidGate)
            voidCompletion(Stage::epic(EpicStage::gate), epic.id);
        ids.push_back(epic.id);
    }
    const WorkSnapshot snapshot = load();
    ASSERT_EQ(snapshot.epics.size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const EpicEntry &entry = snapshot.epics[index];
        EXPECT_EQ(entry.id, ids[index]) << "epics keep their order of creation";
        EXPECT_EQ(entry.column, cases[index].column) << cases[index].name;
        EXPECT_EQ(entry.readyAt.has_value(), cases[index].ready) << cases[index].name;
        // Only a ready epic asks where it stands with the releases.
        EXPECT_EQ(entry.releasePointer,
                  cases[index].ready ? std::optional(EpicReleasePointer::none()) : std::nullopt)
            << cases[index].name;
    }
    EXPECT_EQ(snapshot.epics[5].stage, EpicStage::proposal);
    EXPECT_EQ(snapshot.epics[4].stage, std::nullopt);
}

// A ready epic's pointer names the release that holds it with its stored
// version, or else with its planned one, which counts on from the
// greatest released version along the working order: the same for every
// epic of a release, and read once for all of them.
TEST_F(Load, ReleasePointersNameTheVersionOfTheHoldingRelease)
{
    const Date start = clock.now();
    const Release out = add(Release(ReleaseKind::minor, ReleaseDeploys::word, "1.3.0", start, "base", std::nullopt,
                                    std::nullopt, start + std::chrono::hours(1), "abc"));
    // Released later at a lower version.
    add(Release(ReleaseKind::minor, ReleaseDeploys::word, "0.9.0", start, "base", std::nullopt, std::nullopt,
                start + std::chrono::hours(2), "def"));
    const Release started = add(Release(ReleaseKind::minor, ReleaseDeploys::word, std::nullopt, start));
    const Release branched = add(Release(ReleaseKind::maintenance, ReleaseDeploys::word, "1.3.1", start + Duration(1)));
    const Release planned = add(Release(ReleaseKind::major, ReleaseDeploys::word));
    struct Case {
        const char *name;
        std::optional<QUuid> release;
        bool released;
        std::optional<EpicReleasePointer> pointer;
    };
    const Case cases[] = {
        {"released", out.id, true, EpicReleasePointer::released(out.id, "1.3.0")},
        {"in the started release", started.id, false, EpicReleasePointer::inRelease(started.id, "1.4.0")},
        {"in the branched release", branched.id, false, EpicReleasePointer::inRelease(branched.id, "1.3.1")},
        {"in the planned release", planned.id, false, EpicReleasePointer::inRelease(planned.id, "2.0.0")},
        {"also in the planned release", planned.id, false, EpicReleasePointer::inRelease(planned.id, "2.0.0")},
        {"also in the started release", started.id, false, EpicReleasePointer::inRelease(started.id, "1.4.0")},
        {"ready in none", std::nullopt, false, EpicReleasePointer::none()},
        {"released in none", std::nullopt, true, std::nullopt},
    };
    std::vector<QUuid> ids;
    for (const Case &each : cases) {
        const Epic epic = addStartedEpic(each.name, true);
        complete(Stage::epic(EpicStage::gate), epic.id);
        if (each.release)
            add(ReleaseEpic(*each.release, epic.id, std::int64_t(ids.size() + 1)));
        if (each.released)
            release(epic.id);
        ids.push_back(epic.id);
    }
    const WorkSnapshot snapshot = load();
    for (std::size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(epicIn(snapshot, ids[index]).releasePointer, cases[index].pointer) << cases[index].name;
}

TEST_F(Load, StoriesStandInTheirColumns)
{
    const Epic proposal = addEpic("Proposal");
    const Epic queued = addStartedEpic("Queued", false);
    const Epic building = addStartedEpic("Building", true);
    const Phase first = addPhase(building.id, 0);
    const Phase second = addPhase(building.id, 1);
    const Phase third = addPhase(building.id, 2);
    atPhases(building.id);
    passPhase(first.id);
    const Epic loose = addStartedEpic("No current phase", true);
    const Phase looseFirst = addPhase(loose.id, 0);
    const Phase looseSecond = addPhase(loose.id, 1);
    const Epic retro = addStartedEpic("Retro", true);
    complete(Stage::epic(EpicStage::gate), retro.id);
    const Epic released = addStartedEpic("Released", true);
    release(released.id);
    Epic gone = addEpic("Gone");

    struct Case {
        const char *name;
        std::optional<QUuid> epic;
        std::optional<QUuid> phase;
        bool pickedUp;
        bool merged;
        StoryColumn column;
    };
    const Case cases[] = {
        {"merged outside epics", std::nullopt, std::nullopt, false, true, StoryColumn::history},
        {"merged, epic out", released.id, std::nullopt, false, true, StoryColumn::history},
        {"merged, epic not out", building.id, std::nullopt, false, true, StoryColumn::done},
        {"picked up in a proposal", proposal.id, std::nullopt, true, false, StoryColumn::inProgress},
        {"outside epics", std::nullopt, std::nullopt, false, false, StoryColumn::unallocated},
        {"of a proposal", proposal.id, std::nullopt, false, false, StoryColumn::proposed},
        {"of a deleted epic", gone.id, std::nullopt, false, false, StoryColumn::proposed},
        {"of a queued epic", queued.id, std::nullopt, false, false, StoryColumn::planned},
        {"done phase", building.id, first.id, false, false, StoryColumn::next},
        {"current phase", building.id, second.id, false, false, StoryColumn::next},
        {"later phase", building.id, third.id, false, false, StoryColumn::planned},
        {"no phase", building.id, std::nullopt, false, false, StoryColumn::next},
        {"first phase, none current", loose.id, looseFirst.id, false, false, StoryColumn::next},
        {"second phase, none current", loose.id, looseSecond.id, false, false, StoryColumn::planned},
        {"no phase, none current", loose.id, std::nullopt, false, false, StoryColumn::next},
        {"epic in retro", retro.id, std::nullopt, false, false, StoryColumn::next},
    };
    std::vector<QUuid> ids;
    for (const Case &each : cases) {
        Item story = addStory(each.name, each.epic, each.phase);
        if (each.pickedUp)
            story = pickUp(story);
        if (each.merged)
            complete(Stage::story(StoryStage::merged), story.id);
        ids.push_back(story.id);
    }
    runTask(store->remove<Epic>(gone.id));

    const WorkSnapshot snapshot = load();
    EXPECT_EQ(epicIn(snapshot, building.id).currentPhase, 1);
    EXPECT_EQ(epicIn(snapshot, loose.id).currentPhase, std::nullopt);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const StoryEntry &entry = storyIn(snapshot, ids[index]);
        EXPECT_EQ(entry.column, cases[index].column) << cases[index].name;
        EXPECT_EQ(entry.priorityOrder, std::int64_t(index)) << cases[index].name;
    }
    const StoryEntry &outside = storyIn(snapshot, ids[0]);
    EXPECT_EQ(outside.reachedMain, outside.mergedAt);
    EXPECT_EQ(storyIn(snapshot, ids[1]).reachedMain, epicIn(snapshot, released.id).releasedAt);
    EXPECT_EQ(storyIn(snapshot, ids[2]).reachedMain, std::nullopt);
    EXPECT_EQ(storyIn(snapshot, ids[10]).phase, 2);
    EXPECT_EQ(epicIn(snapshot, building.id).stories, (std::vector<QUuid>{ids[2], ids[11], ids[8], ids[9], ids[10]}));
}

TEST_F(Load, RetroStandingFollowsTheRetroConversation)
{
    struct Case {
        const char *name;
        bool ready;
        bool released;
        bool reportCard;
        bool conversation;
        bool closed;
        std::vector<StretchKind> open;
        std::optional<RetroState> standing;
    };
    const Case cases[] = {
        {"unreleased", false, false, false, true, false, {StretchKind::working}, std::nullopt},
        // Ready but not released: its card is not written yet, whatever a
        // retro conversation about it does.
        {"ready, unreleased", true, false, false, true, false, {StretchKind::working}, RetroState::notStarted},
        {"ready, unreleased, report card", true, false, true, false, false, {}, std::nullopt},
        {"no conversation", true, true, false, false, false, {}, RetroState::notStarted},
        {"held beats working", true, true, false, true, false, {StretchKind::working, StretchKind::heldByLimit},
         RetroState::heldByLimit},
        {"working", true, true, false, true, false, {StretchKind::working}, RetroState::writing},
        {"background", true, true, false, true, false, {StretchKind::backgroundTask}, RetroState::writing},
        {"stopped", true, true, false, true, false, {StretchKind::waitingForInput}, RetroState::stopped},
        {"closed", true, true, false, true, true, {}, RetroState::notStarted},
        {"report card", true, true, true, true, false, {StretchKind::working}, std::nullopt},
    };
    std::vector<std::pair<QUuid, std::optional<QUuid>>> made;
    for (const Case &each : cases) {
        Epic epic = addStartedEpic(each.name, true);
        if (each.reportCard) {
            epic.reportCard = "Went well.";
            change(epic);
        }
        if (each.ready)
            complete(Stage::epic(EpicStage::gate), epic.id);
        if (each.released)
            release(epic.id);
        std::optional<QUuid> conversation;
        if (each.conversation) {
            const auto closedAt = each.closed ? std::optional(clock.now()) : std::nullopt;
            conversation = addConversation(ConversationRole::retro, epic.id, closedAt).id;
            for (StretchKind kind : each.open)
                addStretch(*conversation, kind, clock.now(), std::nullopt);
        }
        made.emplace_back(epic.id, conversation);
    }
    const WorkSnapshot snapshot = load();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const EpicEntry &entry = epicIn(snapshot, made[index].first);
        EXPECT_EQ(entry.retroStanding, cases[index].standing) << cases[index].name;
        EXPECT_EQ(entry.retroConversationID, cases[index].released ? made[index].second : std::nullopt)
            << cases[index].name;
    }
}

TEST_F(Load, SubtaskSignOffComesFromTheLatestShowOrTheDoneStage)
{
    const Epic epic = addStartedEpic("Checkout", true);
    Item story = pickUp(addStory("Pay", epic.id));
    const Subtask approved = addSubtask(story.id, 0, "Form");
    const Subtask sentBack = addSubtask(story.id, 1, "Errors");
    const Subtask waiting = addSubtask(story.id, 2, "Receipt");
    addShow(story.id, approved.id, "aaa", ShowVerdict::sentBack);
    const Show approval = addShow(story.id, approved.id, "bbb", ShowVerdict::approved);
    addShow(story.id, sentBack.id, "ccc", ShowVerdict::approved);
    addShow(story.id, sentBack.id, "ddd", ShowVerdict::sentBack);
    const Show shown = addShow(story.id, waiting.id, "eee");
    addInput(InputKind::direction, shown.id);

    WorkSnapshot snapshot = load();
    std::vector<SubtaskEntry> subtasks = storyIn(snapshot, story.id).subtasks;
    ASSERT_EQ(subtasks.size(), 3u);
    EXPECT_EQ(subtasks[0].signedOffAt, approval.verdictAt);
    // Only the latest show counts: an earlier approval is not a sign-off.
    EXPECT_EQ(subtasks[1].signedOffAt, std::nullopt);
    EXPECT_EQ(subtasks[2].signedOffAt, std::nullopt);
    EXPECT_EQ(subtasks[2].shownAt, shown.shownAt);
    EXPECT_EQ(subtasks[2].waiting, InputKind::direction);
    EXPECT_EQ(storyIn(snapshot, story.id).subtaskLines()[2].stage, "Your direction");

    // Once the subtasks stage is done, a sent-back subtask whose segment is
    // done carries the stage's completion time.
    complete(Stage::story(StoryStage::draft), story.id);
    complete(Stage::story(StoryStage::subtasks), story.id);
    snapshot = load();
    subtasks = storyIn(snapshot, story.id).subtasks;
    EXPECT_TRUE(subtasks[1].signedOffAt.has_value());
    EXPECT_NE(subtasks[1].signedOffAt, approval.verdictAt);
}

// Of two open inputs about one show, the subtask waits on the one opened
// first, and the show's segment stands where the person is asked.
TEST_F(Load, ASubtaskWaitsOnTheFirstOpenInputAboutItsShow)
{
    const Epic epic = addStartedEpic("Checkout", true);
    const Item story = pickUp(addStory("Pay", epic.id));
    const Subtask first = addSubtask(story.id, 0, "Form");
    const Subtask second = addSubtask(story.id, 1, "Receipt");
    const Show formShow = addShow(story.id, first.id, "aaa");
    const Show receiptShow = addShow(story.id, second.id, "bbb");
    addInput(InputKind::look, formShow.id);
    addInput(InputKind::direction, formShow.id);
    addInput(InputKind::direction, receiptShow.id);
    addInput(InputKind::look, receiptShow.id);

    const WorkSnapshot snapshot = load();
    const StoryEntry &entry = storyIn(snapshot, story.id);
    ASSERT_EQ(entry.subtasks.size(), 2u);
    EXPECT_EQ(entry.subtasks[0].waiting, InputKind::look);
    EXPECT_EQ(entry.subtasks[1].waiting, InputKind::direction);
    EXPECT_EQ(entry.subtaskLines()[0].stage, "Your look");
    EXPECT_EQ(entry.subtaskLines()[1].stage, "Your direction");
    std::vector<SegmentState> subtaskStates;
    for (const StageSegment &segment : entry.segments)
        if (segment.subtaskIndex)
            subtaskStates.push_back(segment.state);
    EXPECT_EQ(subtaskStates, (std::vector<SegmentState>{SegmentState::current, SegmentState::current}));
}

TEST_F(Load, PhaseTestsListEachTestOnce)
{
    const Epic epic = addStartedEpic("Search", false);
    const Phase phase = addPhase(epic.id, 0);
    const Item first = addStory("Index", epic.id, phase.id);
    const Item second = addStory("Query", epic.id, phase.id);
    const ProjectTest shared = addSelectedTest(first.id, "search suite", 1500);
    add(StoryTest(second.id, shared.id, true, std::nullopt));
    const ProjectTest own = addSelectedTest(second.id, "index suite", std::nullopt);

    const WorkSnapshot snapshot = load();
    const PhaseEntry &entry = epicIn(snapshot, epic.id).phases.at(0);
    EXPECT_EQ(entry.tests, (std::vector<TestEntry>{{shared.id, "search suite", 1500}, {own.id, "index suite", {}}}));
    EXPECT_EQ(entry.stories, (std::vector<QUuid>{first.id, second.id}));
    // A story's own tests come by name.
    EXPECT_EQ(storyIn(snapshot, second.id).tests,
              (std::vector<TestEntry>{{own.id, "index suite", {}}, {shared.id, "search suite", 1500}}));
}

// A story's tests and the scopes it touches come each in a list of their
// own, by name, each once, and a story with only one kind gets nothing of
// the other.
TEST_F(Load, AStorysTestsAndScopesComeEachInTheirOwnList)
{
    const Item both = addStory("Pay");
    const Item scopesOnly = addStory("Refund");
    const Item neither = addStory("Report");
    const ProjectTest card = addSelectedTest(both.id, "pays by card", 1200);
    const Scope refunds = add(Scope("refunds", ScopeKind::feature));
    const Scope payments = add(Scope("payments", ScopeKind::app));
    add(ItemScope(both.id, refunds.id));
    add(ItemScope(both.id, payments.id));
    add(ItemScope(scopesOnly.id, refunds.id));

    const WorkSnapshot snapshot = load();
    EXPECT_EQ(storyIn(snapshot, both.id).tests, (std::vector<TestEntry>{{card.id, "pays by card", 1200}}));
    EXPECT_EQ(storyIn(snapshot, both.id).touches, (std::vector<std::string>{"payments", "refunds"}));
    EXPECT_EQ(storyIn(snapshot, scopesOnly.id).tests, std::vector<TestEntry>());
    EXPECT_EQ(storyIn(snapshot, scopesOnly.id).touches, (std::vector<std::string>{"refunds"}));
    EXPECT_EQ(storyIn(snapshot, neither.id).tests, std::vector<TestEntry>());
    EXPECT_EQ(storyIn(snapshot, neither.id).touches, std::vector<std::string>());
}

TEST_F(Load, ChipsFallBackToStartBuildForASignedOffPlan)
{
    Epic signedOff = addEpic("Signed off");
    signedOff.signedOffAt = clock.now();
    change(signedOff);
    const Epic building = addStartedEpic("Building", true);
    const Epic asking = addStartedEpic("Asking", true);
    const Surface phone = addSurface("Pixel");
    const Input look = addInput(InputKind::greenLight, asking.id, std::nullopt, phone.id);

    const WorkSnapshot snapshot = load();
    EXPECT_EQ(epicIn(snapshot, signedOff.id).chip,
              (InputChipModel{InputKind::greenLight, std::nullopt, std::nullopt, false, "Start build"}));
    EXPECT_EQ(epicIn(snapshot, building.id).chip, std::nullopt);
    EXPECT_EQ(epicIn(snapshot, asking.id).chip,
              (InputChipModel{InputKind::greenLight, "Pixel", look.id, false, std::nullopt}));
    EXPECT_EQ(epicIn(snapshot, asking.id).greenLightInput, look);
}

TEST_F(Load, HeldInputsComeFirstAndNameTheirFinding)
{
    const Item story = pickUp(addStory("Pay"));
    const Finding readme = addFinding("Write a README", SetupPart::tests);
    const Finding cleanup = addFinding("Drop the Old Cache");
    addInput(InputKind::housekeeping, readme.id, std::nullopt, std::nullopt, story.id);
    addInput(InputKind::housekeeping, cleanup.id, std::nullopt, std::nullopt, story.id);
    addInput(InputKind::look, story.id);

    const WorkSnapshot snapshot = load();
    const StoryEntry &entry = storyIn(snapshot, story.id);
    EXPECT_TRUE(entry.held);
    ASSERT_TRUE(entry.chip.has_value());
    EXPECT_EQ(entry.chip->kind, InputKind::housekeeping);
    EXPECT_EQ(entry.chip->surface, "tests and gates");
}

TEST_F(Load, MissingFindingLeavesTheEntryWithoutAChip)
{
    const Epic epic = addStartedEpic("Checkout", false);
    const Item held = addStory("Pay", epic.id);
    const Item other = addStory("Ship", epic.id);
    addInput(InputKind::look, other.id);
    const Finding finding = addFinding("Write a README", SetupPart::readme);
    const Input input = addInput(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt, held.id);
    removeFinding(finding.id);

    const WorkSnapshot snapshot = load();
    const StoryEntry &entry = storyIn(snapshot, held.id);
    EXPECT_TRUE(entry.held);
    EXPECT_EQ(entry.chip, std::nullopt);
    EXPECT_EQ(entry.status(), StoryStatus::held);
    EXPECT_EQ(storyIn(snapshot, other.id).chip->kind, InputKind::look);

    const std::string lines = log->tail(AppLog::memoryLines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 0) << lines;
    EXPECT_NE(lines.find(input.id.toString(QUuid::WithoutBraces).toUpper().toStdString()), std::string::npos) << lines;

    // The board still answers over the snapshot.
    EXPECT_EQ(snapshot.storiesIn(StoryColumn::planned).size(), 2u);
    EXPECT_EQ(snapshot.queuedGroups().size(), 1u);
    EXPECT_EQ(snapshot.storyLines(epicIn(snapshot, epic.id)).size(), 2u);
}

TEST_F(Load, TimesAndTokensComeFromTheStretches)
{
    Epic epic = addStartedEpic("Checkout", true);
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator, std::nullopt);
    epic.coordinatorConversationID = coordinator.id;
    change(epic);
    const Item story = pickUp(addStory("Pay", epic.id));
    const Date start = clock.now() - std::chrono::minutes(10);
    addStretch(coordinator.id, StretchKind::working, start, start + std::chrono::seconds(60));
    addStretch(*story.developerConversationID, StretchKind::working, start, start + std::chrono::seconds(30));
    addStretch(*story.developerConversationID, StretchKind::waitingForInput, start, start + std::chrono::seconds(5));
    add(Stretch(StretchSubjectKind::conversation, *story.developerConversationID, StretchKind::backgroundTask, start,
                start + std::chrono::seconds(10), TokenCount{100, 20, 3, 4}));
    // Tenths of a second that start together, inserted out of time order:
    // summed in any other order than the store's, ties settled by
    // insertion, they differ from its sum in the last bit.
    for (int index = 0; index < 39; ++index) {
        const Date begun = start + std::chrono::minutes(2) + std::chrono::seconds(index % 3);
        addStretch(coordinator.id, StretchKind::working, begun, begun + std::chrono::milliseconds(100 * (1 + index % 3)));
    }

    const WorkSnapshot snapshot = load();
    const EpicEntry &entry = epicIn(snapshot, epic.id);
    EXPECT_DOUBLE_EQ(entry.agentSeconds, 107.8);
    EXPECT_DOUBLE_EQ(entry.waitingSeconds, 5);
    EXPECT_DOUBLE_EQ(entry.coordinatorSeconds, 67.8);
    EXPECT_EQ(entry.tokens, 127);
    EXPECT_EQ(storyIn(snapshot, story.id).startedAt,
              runTask(store->fetch<RoleConversation>(*story.developerConversationID))->openedAt);
}

// The counts are the agent's own words, passed on unchecked: an agent that
// reports billions of billions of tokens makes a sum past the 64-bit range,
// which stops at its limit as every other sum of tokens does.
TEST_F(Load, TokensOfAnEpicStopAtTheLimit)
{
    const Epic epic = addStartedEpic("Checkout", true);
    const Item story = pickUp(addStory("Pay", epic.id));
    const Date start = clock.now() - std::chrono::minutes(10);
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    add(Stretch(StretchSubjectKind::conversation, *story.developerConversationID, StretchKind::working, start,
                start + std::chrono::seconds(10), TokenCount{most / 2, most / 2, most / 2, 1}));

    EXPECT_EQ(epicIn(load(), epic.id).tokens, most);
}

// The load keeps of each subject only which kinds of stretch it has open;
// a story is working or busy in the background by the open stretches of
// any of its subjects, live ones only, and its epic by those of any story.
// Stories of two phases, each with one stretch, besides closed stretches
// whose time and tokens still count.
TEST_F(Load, OpenStretchesOfAnySubjectFlagTheStoryAndItsEpic)
{
    enum class Subject { story, developer, checker };
    struct Case {
        const char *name;
        Subject subject;
        StretchKind kind;
        bool open;
        bool removed;
        bool agentWorking;
        bool backgroundWork;
    };
    const Case cases[] = {
        {"open working developer", Subject::developer, StretchKind::working, true, false, true, false},
        {"closed working developer", Subject::developer, StretchKind::working, false, false, false, false},
        {"removed open working", Subject::developer, StretchKind::working, true, true, false, false},
        {"open working checker", Subject::checker, StretchKind::working, true, false, true, false},
        {"open gate of the story", Subject::story, StretchKind::runningGate, true, false, false, true},
        {"open background task", Subject::developer, StretchKind::backgroundTask, true, false, false, true},
        {"open waiting", Subject::developer, StretchKind::waitingForInput, true, false, false, false},
    };
    const Date start = clock.now() - std::chrono::minutes(30);
    std::vector<std::pair<QUuid, QUuid>> made;
    for (const Case &each : cases) {
        const Epic epic = addStartedEpic(each.name, true);
        atPhases(epic.id);
        const Phase first = addPhase(epic.id, 0);
        const Phase second = addPhase(epic.id, 1);
        const Item story = pickUp(addStory(each.name, epic.id, second.id));
        const Item other = pickUp(addStory(std::string("Beside ") + each.name, epic.id, first.id));
        const RoleConversation checker = addConversation(ConversationRole::patternChecker, story.id);
        addStretch(*other.developerConversationID, StretchKind::working, start, start + std::chrono::milliseconds(1501));
        add(Stretch(StretchSubjectKind::conversation, checker.id, StretchKind::waitingForInput, start,
                    start + std::chrono::milliseconds(2750), TokenCount{5, 6, 7, 8}));
        const QUuid subject = each.subject == Subject::story       ? story.id
                              : each.subject == Subject::developer ? *story.developerConversationID
                                                                   : checker.id;
        const Stretch stretch = add(Stretch(each.subject == Subject::story ? StretchSubjectKind::story
                                                                           : StretchSubjectKind::conversation,
                                            subject, each.kind, start + std::chrono::milliseconds(333),
                                            each.open ? std::nullopt : std::optional(start + std::chrono::minutes(20)),
                                            TokenCount{1, 2, 3, 4}));
        if (each.removed)
            runTask(store->remove<Stretch>(stretch.id));
        made.emplace_back(epic.id, story.id);
    }
    const Date now = clock.now();
    const WorkSnapshot snapshot = load();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case &each = cases[index];
        SCOPED_TRACE(each.name);
        const StoryEntry &story = storyIn(snapshot, made[index].second);
        EXPECT_EQ(story.agentWorking, each.agentWorking);
        EXPECT_EQ(story.backgroundWork, each.backgroundWork);
        const EpicEntry &epic = epicIn(snapshot, made[index].first);
        EXPECT_EQ(epic.live, each.agentWorking);
        // An open stretch runs up to the load's time; removed, it counts
        // for nothing.
        const bool counted = !each.removed;
        const Date end = each.open ? now : start + std::chrono::minutes(20);
        const double own
            = counted ? std::chrono::duration<double>(end - start - std::chrono::milliseconds(333)).count() : 0;
        const bool agentTime = each.kind == StretchKind::working || each.kind == StretchKind::backgroundTask;
        EXPECT_DOUBLE_EQ(epic.agentSeconds, 1.501 + (agentTime ? own : 0));
        EXPECT_DOUBLE_EQ(epic.waitingSeconds, 2.75 + (each.kind == StretchKind::waitingForInput ? own : 0));
        EXPECT_EQ(epic.tokens, 26 + (counted ? 10 : 0));
    }
}

// The stage completions, the stretches, the events and the findings are
// read on a second connection that is kept between loads: a load reads
// what was committed after the one before it.
TEST_F(Load, ALoadReadsWhatChangedSinceTheLastOne)
{
    Epic epic = addStartedEpic("Checkout", true);
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator, std::nullopt);
    epic.coordinatorConversationID = coordinator.id;
    change(epic);
    const Date start = clock.now() - std::chrono::minutes(10);
    addStretch(coordinator.id, StretchKind::working, start, start + std::chrono::seconds(60));
    const Item story = pickUp(addStory("Pay"));
    const Finding finding = addFinding("Write a README", SetupPart::readme);
    addInput(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt, story.id);
    const WorkSnapshot first = load();
    EXPECT_DOUBLE_EQ(epicIn(first, epic.id).coordinatorSeconds, 60);
    EXPECT_TRUE(epicIn(first, epic.id).warnings.empty());
    EXPECT_EQ(epicIn(first, epic.id).readyAt, std::nullopt);
    ASSERT_TRUE(storyIn(first, story.id).chip);
    EXPECT_EQ(storyIn(first, story.id).chip->kind, InputKind::housekeeping);

    addStretch(coordinator.id, StretchKind::working, start, start + std::chrono::seconds(30));
    add(Event(clock.now(), EventKind::warning, EventSubjectKind::epic, epic.id, std::nullopt, std::nullopt,
              std::string("The plan is out of date")));
    removeFinding(finding.id);
    complete(Stage::epic(EpicStage::gate), epic.id);
    const WorkSnapshot second = load();
    EXPECT_DOUBLE_EQ(epicIn(second, epic.id).coordinatorSeconds, 90);
    EXPECT_EQ(epicIn(second, epic.id).warnings, std::vector<std::string>{"The plan is out of date"});
    EXPECT_EQ(storyIn(second, story.id).chip, std::nullopt);
    EXPECT_TRUE(epicIn(second, epic.id).readyAt);
}

// Warnings and the verdicts about epics and phases are what the load reads
// of the events; with one time for all, the record's order settles theirs.
TEST_F(Load, EventsKeepTheRecordsOrderAndLeaveOutVerdictsAboutStories)
{
    const Epic epic = addEpic("Epic");
    const Phase phase = addPhase(epic.id, 0);
    const Item story = addStory("Story", epic.id);
    struct Made {
        EventKind kind;
        EventSubjectKind subjectKind;
        QUuid subject;
    };
    const Made made[] = {
        {EventKind::verdict, EventSubjectKind::story, story.id},   {EventKind::warning, EventSubjectKind::story, story.id},
        {EventKind::verdict, EventSubjectKind::phase, phase.id},   {EventKind::warning, EventSubjectKind::epic, epic.id},
        {EventKind::verdict, EventSubjectKind::epic, epic.id},     {EventKind::released, EventSubjectKind::epic, epic.id},
        {EventKind::warning, EventSubjectKind::epic, epic.id},     {EventKind::verdict, EventSubjectKind::phase, phase.id},
    };
    const Date at = clock.now() - std::chrono::hours(1);
    perform([&](StoreSession &session) {
        for (std::size_t index = 0; index < std::size(made); ++index)
            session.insertRow(Event(at, made[index].kind, made[index].subjectKind, made[index].subject, std::nullopt,
                                    std::nullopt, std::to_string(index)));
    });
    struct Case {
        const char *name;
        QUuid subject;
        std::vector<std::string> details;
    };
    const Case cases[] = {
        {"the epic with its phase", epic.id, {"2", "3", "4", "6", "7"}},
        {"the story", story.id, {"1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> details = perform([&c](StoreSession &session) {
            std::vector<std::string> read;
            for (const Event &event : gatheredWorkReads(session)->eventsFor(c.subject))
                read.push_back(event.detail.value_or("none"));
            return read;
        });
        EXPECT_EQ(details, c.details);
    }
}

// A story's history takes in its subtasks' and an epic's its phases',
// live or deleted.
TEST_F(Load, WarningsAboutSubtasksAndPhasesStayWithTheirStoryAndEpic)
{
    const Epic epic = addEpic("Epic");
    const Phase kept = addPhase(epic.id, 0);
    const Phase gone = addPhase(epic.id, 1);
    const Item story = addStory("Story", epic.id);
    const Subtask form = addSubtask(story.id, 0, "Form");
    const Subtask errors = addSubtask(story.id, 1, "Errors");
    const Date at = clock.now() - std::chrono::hours(1);
    const auto warn = [&](EventSubjectKind kind, const QUuid &subject, const std::string &detail) {
        add(Event(at, EventKind::warning, kind, subject, std::nullopt, std::nullopt, detail));
    };
    warn(EventSubjectKind::phase, kept.id, "About the kept phase");
    warn(EventSubjectKind::phase, gone.id, "About the deleted phase");
    warn(EventSubjectKind::subtask, form.id, "About the kept subtask");
    warn(EventSubjectKind::subtask, errors.id, "About the deleted subtask");
    runTask(store->remove<Phase>(gone.id));
    runTask(store->remove<Subtask>(errors.id));

    const WorkSnapshot snapshot = load();
    // The latest first; all at one time, the record's order settles theirs.
    EXPECT_EQ(epicIn(snapshot, epic.id).warnings,
              (std::vector<std::string>{"About the deleted phase", "About the kept phase"}));
    EXPECT_EQ(storyIn(snapshot, story.id).warnings,
              (std::vector<std::string>{"About the deleted subtask", "About the kept subtask"}));
}

// The gathered reads take an item's fields by their places in the
// statement; a story with every field set, each to a value of its own,
// comes out as the store's read by name gives it in every field the load
// reads.
TEST_F(Load, GatheredStoriesHoldEveryFieldTheLoadReads)
{
    const Epic epic = addStartedEpic("Checkout", true);
    const Phase phase = addPhase(epic.id, 2);
    const Item plan = addStory("The plan it came from");
    const Environment environment = add(Environment(1, EnvironmentMode::worktree, "/work/trees/1", "story/full",
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, EnvironmentStatus::up));
    const QUuid developer = addConversation(ConversationRole::developer, std::nullopt).id;
    const Date seen = clock.now() - std::chrono::hours(30);
    add(Item("Every field", "A body of its own", ItemPriority::high, 7, ItemSourceKind::feedback, 3, seen,
             seen + std::chrono::hours(2), Resolution::story, seen + std::chrono::hours(3), "the focus", epic.id,
             phase.id, 4, environment.id, developer, true, PrototypeWish::required, ItemShape::epic, ItemShape::story,
             "Outcome name", seen + std::chrono::hours(4), seen + std::chrono::hours(5), plan.id));
    addStory("Nothing more", epic.id);

    perform([](StoreSession &session) {
        const std::vector<Item> gathered = gatheredWorkReads(session)->stories();
        EXPECT_EQ(gathered.size(), 3u);
        EXPECT_EQ(loadedFields(gathered), loadedFields(storeWorkReads(session)->stories()));
        return 0;
    });
}

TEST_F(Load, GatheredReadsMatchTheStoreOnAGeneratedRecord)
{
    const WorkRecordSize size{15, 3, 80, 2, 60, 400, 300};
    const GeneratedWork made = perform([&](StoreSession &session) {
        return session.transaction([&] { return generateWorkRecord(session, size); });
    });
    // Soft-deleted rows of every kind the reads filter.
    const std::vector<Subtask> subtasks = runTask(store->list<Subtask>());
    runTask(store->remove<Subtask>(subtasks.at(3).id));
    runTask(store->remove<Phase>(made.phases.at(4)));
    runTask(store->remove<Item>(made.stories.at(7)));
    runTask(store->remove<RoleConversation>(made.conversations.at(5)));
    const std::vector<Input> inputs = runTask(store->list<Input>());
    runTask(store->remove<Input>(inputs.at(2).id));
    const std::vector<Show> shows = runTask(store->list<Show>());
    runTask(store->remove<Show>(shows.at(1).id));
    // Stretches that start together and last odd milliseconds: their sums
    // come out the same to the last bit only when they are taken in the
    // store's order, ties settled by insertion.
    const Date start = clock.now() - std::chrono::hours(1);
    std::vector<Stretch> odd;
    for (std::size_t index = 0; index < 40; ++index)
        odd.push_back(add(Stretch(StretchSubjectKind::conversation,
                                  made.conversations.at(index * 7 % made.conversations.size()),
                                  index % 2 ? StretchKind::working : StretchKind::backgroundTask,
                                  start + std::chrono::seconds(index % 3),
                                  start + std::chrono::milliseconds(3001 + 1237 * index),
                                  TokenCount{std::int64_t(index), 1, 2, 3})));
    runTask(store->remove<Stretch>(odd.at(5).id));

    const WorkSnapshot snapshot = load("23:00");
    EXPECT_EQ(snapshot.epics.size(), 15u);
    EXPECT_EQ(snapshot.stories.size(), 79u);
    std::set<StoryColumn> columns;
    for (const StoryEntry &story : snapshot.stories)
        columns.insert(story.column);
    EXPECT_GE(columns.size(), 5u) << "the generated record fills most columns";
}

// The loaded snapshot comes with its index, whose places by id the load
// finds from what it builds the entries of: every epic and story is found
// at its own place, and every query answers as through an index made of
// the entries themselves, which a copy makes anew.
TEST_F(Load, TheLoadsIndexAnswersAsOneMadeOfTheEntries)
{
    const WorkRecordSize size{12, 3, 90, 2, 40, 300, 200};
    perform([&](StoreSession &session) { return session.transaction([&] { return generateWorkRecord(session, size); }); });
    // Stories outside every epic stand among the others.
    for (const char *title : {"Loose story", "Another loose story"})
        addStory(title);

    const WorkSnapshot loaded = load("23:00");
    ASSERT_EQ(loaded.epics.size(), 12u);
    ASSERT_EQ(loaded.stories.size(), 92u);
    for (const EpicEntry &epic : loaded.epics)
        EXPECT_EQ(loaded.epic(epic.id), &epic) << epic.title;
    for (const StoryEntry &story : loaded.stories)
        EXPECT_EQ(loaded.story(story.id), &story) << story.title;
    EXPECT_EQ(loaded.story(QUuid::createUuid()), nullptr);
    EXPECT_EQ(loaded.epic(loaded.stories.front().id), nullptr);

    const WorkSnapshot copy = loaded;
    EXPECT_FALSE(loaded.plannedGroups().empty()) << "the generated record plans stories in queued epics";
    EXPECT_EQ(loaded.plannedGroups(), copy.plannedGroups());
    EXPECT_EQ(loaded.queuedGroups(), copy.queuedGroups());
    EXPECT_EQ(loaded.medianStorySeconds(), copy.medianStorySeconds());
    for (const EpicEntry &epic : loaded.epics) {
        EXPECT_EQ(loaded.storyLines(epic), copy.storyLines(epic)) << epic.title;
        EXPECT_EQ(loaded.remainingSeconds(epic), copy.remainingSeconds(epic)) << epic.title;
    }
    for (const StoryEntry &story : loaded.stories)
        EXPECT_EQ(loaded.place(story), copy.place(story)) << story.title;
}

} // namespace
} // namespace quorl::testing
