#include "transitions_fixture.h"

#include "record/operations/build_review_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/item_removal_operations.h"
#include "record/queries/person_queries.h"
#include "record/operations/planning_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

namespace quorl::testing {
namespace {

using ItemRemovalTest = TransitionsTest;

TEST_F(ItemRemovalTest, DeletingAnItemDiscardsItsDraftEpicsAndAnswersItsQuestions)
{
    const Item item = addItem("Accounts");
    const Epic first = planEpic(item.id, "Sign-in epic");
    const Epic second = planEpic(item.id, "Profile epic");
    const Phase phase = addPhase(first.id, 0);
    const Item written = planStory(item.id, "Sign in", first.id);
    Item earlier = addStory("Older story");
    earlier.epicID = second.id;
    earlier = update(earlier);
    const Input greenLight = session().transaction([&] {
        return openInputRow(session(), Input(InputKind::greenLight, second.id, std::nullopt, std::nullopt,
                                             session().now(), Party::quorl(), std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    });
    const Input investigate = requestInvestigate(session(), item.id, std::nullopt);
    const Question open = askPerson(item.id);
    const Question answered = askPerson(item.id, "Settled?");
    answerQuestion(session(), answered.id, "Yes", Party::person());
    advance();

    const Item deleted = deleteItem(session(), item.id);
    EXPECT_EQ(deleted.resolution, Resolution::wontDo);
    EXPECT_FALSE(session().fetch<Item>(item.id, false)->isDeleted());
    EXPECT_EQ(history(item.id).back(),
              std::pair(std::string("verdict"), std::optional<std::string>("wont_do: deleted")));
    for (const Epic &epic : {first, second}) {
        EXPECT_FALSE(session().fetch<Epic>(epic.id));
        EXPECT_EQ(history(epic.id).back().second, "discarded: its plan was deleted");
    }
    EXPECT_FALSE(session().fetch<Phase>(phase.id));
    EXPECT_FALSE(session().fetch<Input>(greenLight.id));
    EXPECT_FALSE(session().fetch<Input>(investigate.id));

    const Item writtenAfter = session().require<Item>(written.id);
    EXPECT_EQ(writtenAfter.resolution, Resolution::wontDo);
    EXPECT_EQ(writtenAfter.epicID, std::nullopt);
    EXPECT_EQ(writtenAfter.phaseID, std::nullopt);
    const Item earlierAfter = session().require<Item>(earlier.id);
    EXPECT_EQ(earlierAfter.resolution, Resolution::story);
    EXPECT_EQ(earlierAfter.epicID, std::nullopt);

    const Question openAfter = session().require<Question>(open.id);
    EXPECT_EQ(openAfter.answer, "The item was deleted.");
    EXPECT_EQ(openAfter.answeredBy, Party::person());
    EXPECT_EQ(session().require<Question>(answered.id).answer, "Yes");
}

TEST_F(ItemRemovalTest, DeletingRemovesOpenInputsOfPrototypeShowsButKeepsTheShows)
{
    const Item item = addItem("Idea");
    const RecordedShow shown = recordShow(session(), item.id, std::nullopt, addSurface("Phone").id,
                                          addConversation().id, "c1", "The sketch", std::nullopt, {}, std::nullopt,
                                          std::nullopt);
    EXPECT_EQ(shown.input.kind, InputKind::direction);
    deleteItem(session(), item.id);
    EXPECT_TRUE(session().fetch<Show>(shown.show.id));
    EXPECT_FALSE(session().fetch<Input>(shown.input.id));
}

TEST_F(ItemRemovalTest, ADroppedStoryLeavesItsEpicAndKeepsItsStages)
{
    const Epic epic = buildingEpic("Accounts");
    const Phase phase = addPhase(epic.id, 0);
    Item story = addStory("Sign in");
    story.epicID = epic.id;
    story.phaseID = phase.id;
    story.planOrder = 2;
    story = update(story);
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator);
    const Question question = askPerson(story.id);
    complete(session(), Stage::story(StoryStage::draft), story.id, Party::person());
    merge(session(), story.id, "m1", Party::person());
    session().transaction([&] {
        voidIfLive(session(), Stage::story(StoryStage::merged), story.id);
    });
    advance();

    const Item dropped
        = dropStory(session(), story.id, "Covered by\nthe new login", Party::conversation(coordinator.id));
    EXPECT_EQ(dropped.resolution, Resolution::wontDo);
    EXPECT_EQ(dropped.epicID, std::nullopt);
    EXPECT_EQ(dropped.phaseID, std::nullopt);
    EXPECT_EQ(dropped.planOrder, std::nullopt);
    EXPECT_EQ(session().require<Question>(question.id).answer, "The story was dropped: Covered by\nthe new login");
    const Event event = eventsOf(story.id).back();
    EXPECT_EQ(event.detail, "wont_do: Covered by · the new login");
    EXPECT_EQ(event.conversationID, coordinator.id);
    EXPECT_EQ(currentStage(session(), StageSubject::story(story.id)), Stage::story(StoryStage::subtasks));
}

TEST_F(ItemRemovalTest, GoingBackToPlanningVoidsOnlyLiveEarlyCompletions)
{
    const Item story = addStory("Sign in");
    complete(session(), Stage::story(StoryStage::draft), story.id, Party::person());
    const StageCompletion subtasks = complete(session(), Stage::story(StoryStage::subtasks), story.id, Party::quorl());
    session().transaction([&] { voidRow(session(), subtasks); });
    const Date voidedEarlier = session().now();
    advance();

    const Item back = unresolve(session(), story.id, std::nullopt, Party::person());
    EXPECT_EQ(back.resolution, std::nullopt);
    EXPECT_EQ(back.resolvedAt, std::nullopt);
    const auto all = completionsOf(session(), StageSubject::story(story.id), true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].voidedAt, session().now());
    EXPECT_EQ(all[1].voidedAt, voidedEarlier) << "the earlier voiding stands";
    EXPECT_EQ(history(story.id).back().second, "dig_deeper");

    session().transaction(
        [&] { resolveRow(session(), story.id, Resolution::story, std::nullopt, Party::person()); });
    unresolve(session(), story.id, "Needs\nresearch", Party::person());
    EXPECT_EQ(history(story.id).back().second, "dig_deeper: Needs · research");
}

TEST_F(ItemRemovalTest, SightingsCountAndMoveTheLastSighting)
{
    const Item item = addItem("Crash on launch");
    const Item once = recordSighting(session(), item.id);
    EXPECT_EQ(once.sourceCount, item.sourceCount + 1);
    EXPECT_EQ(once.firstSeenAt, session().now());
    EXPECT_EQ(once.lastSeenAt, session().now());
    const Date first = session().now();
    advance();
    const Item twice = recordSighting(session(), item.id);
    EXPECT_EQ(twice.sourceCount, item.sourceCount + 2);
    EXPECT_EQ(twice.firstSeenAt, first);
    EXPECT_EQ(twice.lastSeenAt, session().now());
}

} // namespace
} // namespace quorl::testing
