#include "core/quorl_error.h"
#include "operations_fixture.h"
#include "record/operations/epic_composition_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"

#include <limits>

namespace quorl::testing {
namespace {

class PlanOperationsTest : public OperationsTest {
protected:
    Epic signedOffEpic(const std::string &title)
    {
        Epic epic = addEpic(title, "hash");
        epic.signedOffAt = session().now();
        return update(epic);
    }

    RoleConversation m_planner = addConversation(ConversationRole::planner);
    Item m_first = addStory("Sign in");
    Item m_second = addStory("Sign out");
    Epic m_epic = [this] {
        Epic epic = composeEpic(session(), "Accounts", {m_first.id, m_second.id});
        epic.planHash = "hash-1";
        return update(epic);
    }();
};

TEST_F(PlanOperationsTest, SubmittingTwiceReturnsTheSameRequest)
{
    const auto first = submitPlan(session(), m_epic.id, m_planner.id, 20);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, InputKind::greenLight);
    EXPECT_EQ(first->openedBy, Party::conversation(m_planner.id));
    EXPECT_EQ(first->minutes, 20);
    const auto second = submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(inputsAbout(session(), m_epic.id, true).size(), 1u);
}

TEST_F(PlanOperationsTest, SubmitRefusalsAndASignedOffPlan)
{
    const Epic unplanned = addEpic("Billing");
    EXPECT_REFUSED(submitPlan(session(), unplanned.id, m_planner.id, std::nullopt),
                   "\u2018Billing\u2019 has no plan yet: write it with write_plan, then send it.");
    const Epic signedOff = signedOffEpic("Search");
    EXPECT_EQ(submitPlan(session(), signedOff.id, m_planner.id, std::nullopt), std::nullopt);
    EXPECT_TRUE(inputsAbout(session(), signedOff.id, true).empty());
    const Epic building = startBuild(session(), signedOff.id);
    EXPECT_REFUSED(submitPlan(session(), building.id, m_planner.id, std::nullopt),
                   "\u2018Search\u2019's build has started; its coordinator changes the plan.");
}

TEST_F(PlanOperationsTest, SignOffRecordsThePlanHashAndRefusesASecondTime)
{
    EXPECT_REFUSED(signOffEpic(session(), m_epic.id), "\u2018Accounts\u2019's plan is not waiting for your sign-off.");
    const Input request = *submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    const Epic signedOff = signOffEpic(session(), m_epic.id);
    EXPECT_EQ(signedOff.signedOffAt, session().now());
    EXPECT_EQ(session().require<Input>(request.id).verdict, InputVerdict::greenLight);
    const auto lines = history(m_epic.id);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], std::pair(std::string("verdict"), std::optional<std::string>("signed off")));
    EXPECT_EQ(lines.back(), std::pair(std::string("green_light"), std::optional<std::string>("hash-1")));
    EXPECT_REFUSED(signOffEpic(session(), m_epic.id), "\u2018Accounts\u2019's plan is already signed off.");
}

TEST_F(PlanOperationsTest, AnOutOfDatePlanWaitsForTheNextSubmission)
{
    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    const Item third = addStory("Reset password");
    setStoriesOfEpic(session(), m_epic.id, {m_first.id, m_second.id, third.id});
    EXPECT_REFUSED(signOffEpic(session(), m_epic.id),
                   "\u2018Accounts\u2019's plan is out of date: its stories changed. Its planner updates the plan "
                   "before it can be signed off.");
    const auto request = submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    ASSERT_TRUE(request);
    EXPECT_EQ(session().require<Epic>(m_epic.id).planOutOfDateAt, std::nullopt);
    EXPECT_NO_THROW(signOffEpic(session(), m_epic.id));
}

TEST_F(PlanOperationsTest, StartingTheBuildQueuesLastAmongLiveEpics)
{
    Epic three = signedOffEpic("Three");
    three.queueOrder = 3;
    update(three);
    Epic seven = signedOffEpic("Seven");
    seven.queueOrder = 7;
    update(seven);
    Epic deleted = signedOffEpic("Gone");
    deleted.queueOrder = 40;
    update(deleted);
    session().remove<Epic>(deleted.id);

    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    const Epic started = signOffAndStartBuild(session(), m_epic.id);
    EXPECT_EQ(started.queueOrder, 8);
    EXPECT_EQ(started.buildStartedAt, session().now());
    EXPECT_EQ(history(m_epic.id).back().second, "proposal");
}

// Another program may leave a queue order at the largest integer, which
// has no number after it: the new build takes that same place and, started
// later, still queues after it, where one more would have wrapped round to
// the front of the queue.
TEST_F(PlanOperationsTest, ABuildStartedAfterTheLargestQueueOrderQueuesLast)
{
    Epic far = signedOffEpic("Far");
    far.buildStartedAt = session().now();
    far.queueOrder = std::numeric_limits<std::int64_t>::max();
    update(far);
    advance();

    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    const Epic started = signOffAndStartBuild(session(), m_epic.id);
    EXPECT_EQ(started.queueOrder, std::numeric_limits<std::int64_t>::max());
    std::vector<std::string> queue;
    for (const Epic &epic : queuedEpics(session()))
        queue.push_back(epic.title);
    EXPECT_EQ(queue, (std::vector<std::string>{"Far", "Accounts"}));
}

TEST_F(PlanOperationsTest, TheFirstBuildGetsQueueOrderOne)
{
    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    EXPECT_EQ(signOffAndStartBuild(session(), m_epic.id).queueOrder, 1);
}

TEST_F(PlanOperationsTest, BuildStartCompletesDraftsOnceAndSettlesStoriesWithoutSubtasks)
{
    session().transaction([&] { completeRow(session(), Stage::story(StoryStage::draft), m_first.id, Party::quorl()); });
    const Item plain = addItem("Plain note");
    Item inEpic = plain;
    inEpic.epicID = m_epic.id;
    update(inEpic);
    addSubtask(m_second.id, 0);

    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    signOffAndStartBuild(session(), m_epic.id);
    EXPECT_EQ(liveCompletion(session(), Stage::story(StoryStage::draft), m_first.id)->completedBy, Party::quorl());
    EXPECT_EQ(liveCompletion(session(), Stage::story(StoryStage::draft), m_second.id)->completedBy, Party::person());
    EXPECT_TRUE(liveCompletion(session(), Stage::story(StoryStage::subtasks), m_first.id));
    EXPECT_FALSE(liveCompletion(session(), Stage::story(StoryStage::subtasks), m_second.id));
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(plain.id), true).empty());
    EXPECT_EQ(liveCompletion(session(), Stage::epic(EpicStage::proposal), m_epic.id)->completedBy, Party::person());
}

TEST_F(PlanOperationsTest, StartBuildRefusals)
{
    EXPECT_REFUSED(startBuild(session(), m_epic.id),
                   "\u2018Accounts\u2019's plan is not signed off; sign it off before the build starts.");
    const Epic building = startBuild(session(), signedOffEpic("Search").id);
    EXPECT_REFUSED(startBuild(session(), building.id), "\u2018Search\u2019's build has already started.");
    EXPECT_REFUSED(signOffAndStartBuild(session(), building.id), "\u2018Search\u2019's plan is already signed off.");
}

TEST_F(PlanOperationsTest, ARePlanSignOffRollsBackWhenTheBuildCannotStart)
{
    submitPlan(session(), m_epic.id, m_planner.id, std::nullopt);
    signOffAndStartBuild(session(), m_epic.id);
    const Epic building = session().require<Epic>(m_epic.id);
    session().transaction([&] {
        openInputRow(session(),
                     Input(InputKind::greenLight, m_epic.id, std::nullopt, std::nullopt, session().now(),
                           Party::conversation(m_planner.id), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt));
    });
    EXPECT_REFUSED(signOffAndStartBuild(session(), m_epic.id), "\u2018Accounts\u2019's build has already started.");
    EXPECT_EQ(inputsAbout(session(), m_epic.id, true).size(), 1u);

    const Epic again = signOffEpic(session(), m_epic.id);
    EXPECT_EQ(again.signedOffAt, building.signedOffAt);
}

TEST_F(PlanOperationsTest, SignOffRefusesAnEpicWithoutAPlan)
{
    const Epic unplanned = addEpic("Billing");
    EXPECT_REFUSED(signOffEpic(session(), unplanned.id), "\u2018Billing\u2019 has no plan to sign off yet.");
    EXPECT_REFUSED(signOffAndStartBuild(session(), unplanned.id), "\u2018Billing\u2019 has no plan to sign off yet.");
    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(submitPlan(session(), missing, m_planner.id, std::nullopt), "No live epics row " + id + ".");
    EXPECT_REFUSED(startBuild(session(), missing), "No live epics row " + id + ".");
}

} // namespace
} // namespace quorl::testing
