#include "core/quorl_error.h"
#include "operations_fixture.h"
#include "record/operations/epic_composition_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/phase.h"

#include <limits>

namespace quorl::testing {
namespace {

class EpicCompositionTest : public OperationsTest {
protected:
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> planOf(const QUuid &epicID)
    {
        std::vector<std::pair<std::string, std::optional<std::int64_t>>> plan;
        for (const Item &story : storiesOfEpic(session(), epicID))
            plan.emplace_back(story.title, story.planOrder);
        return plan;
    }
};

TEST_F(EpicCompositionTest, ComposesInTheOrderGiven)
{
    const Item a = addStory("A");
    const Item b = addStory("B");
    const Epic epic = composeEpic(session(), "  Accounts\n", {b.id, a.id});
    EXPECT_EQ(epic.title, "Accounts");
    EXPECT_EQ(planOf(epic.id), (decltype(planOf(epic.id)){{"B", 0}, {"A", 1}}));
    EXPECT_EQ(history(epic.id).back().second, "composed from 2 stories");
    const Epic single = composeEpic(session(), "   ", {addStory("C").id});
    EXPECT_EQ(single.title, "Untitled epic");
    EXPECT_EQ(history(single.id).back().second, "composed from 1 story");
}

TEST_F(EpicCompositionTest, RefusesStoriesThatAreNotReady)
{
    const Item held = addStory("Held");
    composeEpic(session(), "First", {held.id});
    const Item plain = addItem("Plain");
    Item busy = addStory("Busy");
    busy.developerConversationID = addConversation().id;
    busy = update(busy);
    const Item gone = addStory("Gone");
    session().remove<Item>(gone.id);
    const Item ready = addStory("Ready");

    EXPECT_REFUSED(composeEpic(session(), "E", {}), "An epic needs at least one story.");
    EXPECT_REFUSED(composeEpic(session(), "E", {held.id, held.id}), "A story is ticked once.");
    EXPECT_REFUSED(composeEpic(session(), "E", {ready.id, plain.id}), "\u2018Plain\u2019 is not a story.");
    EXPECT_REFUSED(composeEpic(session(), "E", {ready.id, held.id}), "\u2018Held\u2019 is already in an epic.");
    EXPECT_REFUSED(composeEpic(session(), "E", {ready.id, busy.id}), "\u2018Busy\u2019 is in progress.");
    EXPECT_REFUSED(composeEpic(session(), "E", {ready.id, gone.id}), "A story is no longer in the record.");
    EXPECT_EQ(liveCount("epics"), 1);
}

TEST_F(EpicCompositionTest, TheSameStoriesInAnotherOrderChangeNothing)
{
    const Item a = addStory("A");
    const Item b = addStory("B");
    const Epic epic = composeEpic(session(), "E", {a.id, b.id});
    const auto before = snapshot();
    EXPECT_EQ(setStoriesOfEpic(session(), epic.id, {b.id, a.id}), epic);
    EXPECT_TRUE(before == snapshot());
}

TEST_F(EpicCompositionTest, AddedStoriesContinueAfterTheHighestPlanOrder)
{
    const Item a = addStory("A");
    const Item b = addStory("B");
    const Item c = addStory("C");
    const Epic epic = composeEpic(session(), "E", {a.id, b.id, c.id});
    const Item d = addStory("D");
    setStoriesOfEpic(session(), epic.id, {a.id, b.id, d.id});
    EXPECT_EQ(planOf(epic.id), (decltype(planOf(epic.id)){{"A", 0}, {"B", 1}, {"D", 3}}));
    const Item outside = session().require<Item>(c.id);
    EXPECT_EQ(outside.epicID, std::nullopt);
    EXPECT_EQ(outside.planOrder, std::nullopt);
    EXPECT_EQ(history(epic.id).back().second, "stories changed: 1 added, 1 taken out");
}

// A plan order another program left at the largest integer has no number
// after it; the stories added share it rather than wrap round to the front.
TEST_F(EpicCompositionTest, StoriesAddedAfterTheLargestPlanOrderShareIt)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const Item a = addStory("A");
    const Epic epic = composeEpic(session(), "E", {a.id});
    Item far = session().require<Item>(a.id);
    far.planOrder = largest - 1;
    update(far);
    setStoriesOfEpic(session(), epic.id, {a.id, addStory("B").id, addStory("C").id});
    EXPECT_EQ(planOf(epic.id), (decltype(planOf(epic.id)){{"A", largest - 1}, {"B", largest}, {"C", largest}}));
}

TEST_F(EpicCompositionTest, StoriesJoiningAnEpicWithoutPlanOrdersStartAtZero)
{
    const Item a = addStory("A");
    const Epic epic = composeEpic(session(), "E", {a.id});
    Item unordered = session().require<Item>(a.id);
    unordered.planOrder.reset();
    update(unordered);
    const Item b = addStory("B");
    const Item c = addStory("C");
    setStoriesOfEpic(session(), epic.id, {a.id, b.id, c.id});
    EXPECT_EQ(planOf(epic.id), (decltype(planOf(epic.id)){{"A", std::nullopt}, {"B", 0}, {"C", 1}}));
}

TEST_F(EpicCompositionTest, ChangingAPlannedEpicPutsThePlanOutOfDate)
{
    const Item a = addStory("A");
    const Item b = addStory("B");
    Epic epic = composeEpic(session(), "E", {a.id, b.id});
    epic.planHash = "hash";
    epic.signedOffAt = session().now();
    update(epic);
    const RoleConversation planner = addConversation(ConversationRole::planner);
    const auto openOnEpic = [&](InputKind kind) {
        return session().transaction([&] {
            return openInputRow(session(),
                                Input(kind, epic.id, std::nullopt, std::nullopt, session().now(),
                                      Party::conversation(planner.id), std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt));
        });
    };
    const Input request = openOnEpic(InputKind::greenLight);

    advance();
    const Epic changed = setStoriesOfEpic(session(), epic.id, {a.id});
    EXPECT_EQ(changed.planOutOfDateAt, session().now());
    EXPECT_EQ(changed.signedOffAt, std::nullopt);
    EXPECT_EQ(session().fetch<Input>(request.id), std::nullopt);
    EXPECT_EQ(history(epic.id).back().second, "stories changed: 1 taken out; the plan is out of date");
}

TEST_F(EpicCompositionTest, ChangingAnUnplannedEpicLeavesItsSignOffAlone)
{
    const Item a = addStory("A");
    const Epic epic = composeEpic(session(), "E", {a.id});
    const Epic changed = setStoriesOfEpic(session(), epic.id, {a.id, addStory("B").id});
    EXPECT_EQ(changed.planOutOfDateAt, std::nullopt);
    EXPECT_EQ(history(epic.id).back().second, "stories changed: 1 added");
}

TEST_F(EpicCompositionTest, ARefusedAdditionKeepsTheStoriesTakenOut)
{
    const Item a = addStory("A");
    const Item b = addStory("B");
    const Epic epic = composeEpic(session(), "E", {a.id, b.id});
    const Item plain = addItem("Plain");
    EXPECT_REFUSED(setStoriesOfEpic(session(), epic.id, {a.id, plain.id}), "\u2018Plain\u2019 is not a story.");
    EXPECT_EQ(session().require<Item>(b.id).epicID, epic.id);
    EXPECT_REFUSED(setStoriesOfEpic(session(), epic.id, {}),
                   "An epic needs at least one story; to give them all back, delete the epic.");
}

TEST_F(EpicCompositionTest, AStartedBuildSendsThePersonToTheCoordinator)
{
    Epic epic = composeEpic(session(), "E", {addStory("A").id});
    epic.buildStartedAt = session().now();
    epic.signedOffAt = session().now();
    update(epic);
    const Item other = addStory("B");
    EXPECT_REFUSED(setStoriesOfEpic(session(), epic.id, {other.id}),
                   "\u2018E\u2019's build has started; its coordinator changes the plan.");
    EXPECT_REFUSED(deleteProposal(session(), epic.id),
                   "\u2018E\u2019's build has started; its coordinator drops what will not be built.");
}

TEST_F(EpicCompositionTest, DeletingAProposalGivesEverythingBack)
{
    const Item a = addStory("A");
    const Epic epic = composeEpic(session(), "E", {a.id});
    const Phase phase = session().insert(Phase(epic.id, 1, "One", "it works"));
    const RoleConversation planner = addConversation(ConversationRole::planner, ConversationAboutKind::epic, epic.id);
    const RoleConversation closed = addConversation(ConversationRole::retro, ConversationAboutKind::epic, epic.id);
    const Question waiting = ask(session(), "Q?", std::nullopt, {}, std::nullopt, QuestionRoute::person, planner.id,
                                 std::nullopt, std::nullopt, std::nullopt);
    const Question untouched = ask(session(), "R?", std::nullopt, {}, std::nullopt, QuestionRoute::person, closed.id,
                                   std::nullopt, std::nullopt, std::nullopt);
    RoleConversation ended = closed;
    ended.closedAt = session().now();
    update(ended);
    Epic planned = session().require<Epic>(epic.id);
    planned.planHash = "hash";
    update(planned);
    submitPlan(session(), epic.id, planner.id, std::nullopt);

    deleteProposal(session(), epic.id);
    const Item freed = session().require<Item>(a.id);
    EXPECT_EQ(freed.epicID, std::nullopt);
    EXPECT_EQ(freed.planOrder, std::nullopt);
    EXPECT_EQ(session().fetch<Phase>(phase.id), std::nullopt);
    EXPECT_EQ(session().fetch<Epic>(epic.id), std::nullopt);
    EXPECT_TRUE(inputsAbout(session(), epic.id, true).empty());
    const Question answered = session().require<Question>(waiting.id);
    EXPECT_EQ(answered.answer, "The epic was deleted.");
    EXPECT_EQ(answered.answeredBy, Party::person());
    EXPECT_TRUE(session().require<RoleConversation>(planner.id).closedAt);
    EXPECT_FALSE(session().require<Question>(untouched.id).answeredAt);
    EXPECT_EQ(history(epic.id).back().second, "deleted; its stories are back on Stories");
}

TEST_F(EpicCompositionTest, RefusesAMissingEpic)
{
    const Item story = addStory("S");
    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(setStoriesOfEpic(session(), missing, {story.id}), "No live epics row " + id + ".");
    EXPECT_REFUSED(deleteProposal(session(), missing), "No live epics row " + id + ".");
}

} // namespace
} // namespace quorl::testing
