#include "transitions_fixture.h"

#include "record/operations/answer_operations.h"
#include "record/operations/build_review_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/operations/planning_operations.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"

namespace quorl::testing {
namespace {

using LifecycleWalkTest = TransitionsTest;

std::optional<std::string> line(const char *text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

TEST_F(LifecycleWalkTest, AStoryPassesEveryStageWithItsHistoryInOrder)
{
    const Item item = addItem("Sign in");
    const RoleConversation planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, item.id);
    const Subtask form = addSubtask(item.id, 0);
    proposeOutcome(session(), item.id, ItemShape::story, "Sign in", {}, planner.id);
    advance();
    signOff(session(), item.id);
    advance();
    resolve(session(), item.id, Resolution::story, std::nullopt, Party::conversation(planner.id));
    EXPECT_EQ(currentStage(session(), StageSubject::story(item.id)), Stage::story(StoryStage::subtasks));

    const RoleConversation developer = addConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                       item.id);
    pickUpStory(session(), item.id, addEnvironment().id, developer.id);
    advance();
    const RecordedShow shown = recordShow(session(), item.id, form.id, addSurface("Browser").id, developer.id, "c1",
                                          "The form", std::nullopt, {}, 5, std::nullopt);
    EXPECT_EQ(shown.input.kind, InputKind::look);
    answer(session(), shown.input.id, InputVerdict::approved, std::nullopt);
    EXPECT_EQ(currentStage(session(), StageSubject::story(item.id)), Stage::story(StoryStage::build));
    advance();
    completeBuild(session(), item.id, developer.id);
    completeReview(session(), item.id, developer.id);
    reportReview(session(), item.id, "No pattern\nbroken", addConversation(ConversationRole::patternChecker).id);
    EXPECT_EQ(currentStage(session(), StageSubject::story(item.id)), Stage::story(StoryStage::gate));
    advance();
    const GateRun gate = startGate(session(), GateKind::story, item.id, "c2", GateRequester::developer);
    finishGate(session(), gate.id, GateResult::green, {{addTest("unit").id, TestResult::passed, 1200, false}},
               "/logs/gate");
    advance();
    merge(session(), item.id, "c3", Party::conversation(developer.id));
    EXPECT_EQ(currentStage(session(), StageSubject::story(item.id)), std::nullopt);

    const History expected{
        {"verdict", line("signed_off")},       {"verdict", line("story")},
        {"stage_completed", line("draft")},    {"picked_up", line(nullptr)},
        {"stage_completed", line("subtasks")}, {"stage_completed", line("build")},
        {"stage_completed", line("review")},   {"review_reported", line("No pattern · broken")},
        {"gate_started", line("story gate")},  {"gate_finished", line("story gate green")},
        {"stage_completed", line("gate")},     {"stage_completed", line("merged")},
        {"merged", line(nullptr)},
    };
    EXPECT_EQ(history(item.id), expected);
    EXPECT_EQ(history(form.id), (History{{"show_recorded", line("The form")}, {"verdict", line("approved")}}));
    const std::vector<Event> events = eventsOf(item.id);
    EXPECT_EQ(events.back().commitSHA, "c3");
    EXPECT_EQ(events.back().conversationID, developer.id);
}

TEST_F(LifecycleWalkTest, AnEpicPassesEveryStageWithItsHistoryInOrder)
{
    const Item planItem = addItem("Accounts");
    const RoleConversation planner
        = addConversation(ConversationRole::planner, ConversationAboutKind::item, planItem.id);
    proposeOutcome(session(), planItem.id, ItemShape::epic, "Accounts", {"Sign in", "Sign out"}, planner.id);
    signOff(session(), planItem.id);
    const Epic epic = planEpic(planItem.id, "Accounts", "hash-1");
    const Phase first = addPhase(epic.id, 0);
    const Phase second = addPhase(epic.id, 1);
    for (const Phase &phase : {first, second}) {
        Item story = planStory(planItem.id, "Story of " + phase.name, epic.id);
        story.phaseID = phase.id;
        update(story);
    }
    advance();
    const SubmittedPlan sent = submitItemPlan(session(), planItem.id, planner.id, 15);
    ASSERT_EQ(sent.proposals.size(), 1u);
    EXPECT_EQ(sent.item.resolution, Resolution::planned);
    answer(session(), sent.proposals.front().id, InputVerdict::greenLight, std::nullopt);
    advance();
    startBuild(session(), epic.id);
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::queued));

    const RoleConversation coordinator
        = addConversation(ConversationRole::coordinator, ConversationAboutKind::epic, epic.id);
    advance();
    pickUpEpic(session(), epic.id, addEnvironment().id, coordinator.id);
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::phases));
    advance();
    const Input greenLight
        = rePlan(session(), epic.id, "hash-2", "Split sign-in", coordinator.id, std::nullopt, "the first plan");
    answer(session(), greenLight.id, InputVerdict::greenLight, std::nullopt);

    for (const Phase &phase : {first, second}) {
        advance();
        const GateRun run = startGate(session(), GateKind::phase, phase.id, "p1", GateRequester::quorl);
        finishGate(session(), run.id, GateResult::green, {}, std::nullopt);
    }
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::gate));
    advance();
    const GateRun epicGate = startGate(session(), GateKind::epic, epic.id, "e1", GateRequester::quorl);
    finishGate(session(), epicGate.id, GateResult::green, {}, "/logs/epic");
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::retro));
    advance();
    writeReportCard(session(), epic.id, "Went well.\nShip smaller.", addConversation(ConversationRole::retro).id);
    EXPECT_TRUE(closeRetro(session(), epic.id, true).retroClosedAt);
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), std::nullopt);

    const History expected{
        {"verdict", line("signed off")},        {"green_light", line("hash-1")},
        {"verdict", line("build started")},     {"stage_completed", line("proposal")},
        {"stage_completed", line("queued")},    {"picked_up", line(nullptr)},
        {"re_plan", line("Split sign-in")},     {"verdict", line("signed off")},
        {"green_light", line("hash-2")},        {"stage_completed", line("phases")},
        {"gate_started", line("epic gate")},    {"gate_finished", line("epic gate green")},
        {"stage_completed", line("gate")},      {"stage_completed", line("retro")},
        {"report_card", line(nullptr)},
    };
    EXPECT_EQ(history(epic.id), expected);
    EXPECT_EQ(history(planItem.id), (History{{"verdict", line("signed_off")}, {"verdict", line("planned")}}));
    EXPECT_EQ(history(second.id),
              (History{{"gate_started", line("phase gate")}, {"gate_finished", line("phase gate green")}}));
    const std::vector<Event> events = eventsOf(epic.id);
    EXPECT_EQ(events[5].conversationID, coordinator.id);
    EXPECT_EQ(events[6].previousPlan, "the first plan");
}

} // namespace
} // namespace quorl::testing
