#include "transitions_fixture.h"

#include "record/operations/environment_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"
#include "support/failure_of.h"

namespace quorl::testing {
namespace {

using PickUpOperationsTest = TransitionsTest;

TEST_F(PickUpOperationsTest, AnEpicPickUpKeepsWhatIsNotGiven)
{
    Epic epic = buildingEpic("Accounts");
    const Environment environment = addEnvironment();
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator);
    epic.environmentID = environment.id;
    epic.coordinatorConversationID = coordinator.id;
    epic = update(epic);
    advance();
    const Epic picked = pickUpEpic(session(), epic.id, std::nullopt, std::nullopt);
    EXPECT_EQ(picked.pickedUpAt, session().now());
    EXPECT_EQ(picked.environmentID, environment.id);
    EXPECT_EQ(picked.coordinatorConversationID, coordinator.id);
    EXPECT_EQ(liveCompletion(session(), Stage::epic(EpicStage::queued), epic.id)->completedBy, Party::quorl());
    const Event event = eventsOf(epic.id).back();
    EXPECT_EQ(event.kind, EventKind::pickedUp);
    EXPECT_EQ(event.conversationID, coordinator.id);
}

TEST_F(PickUpOperationsTest, AStoryIsPickedUpOnceSoAnOverlappingPickUpCannotTakeItsDeveloper)
{
    const Item story = addStory("Sign in");
    const RoleConversation first = addConversation();
    const RoleConversation second = addConversation();
    const Environment environment = addEnvironment();
    const Item picked = pickUpStory(session(), story.id, environment.id, first.id);
    EXPECT_EQ(picked.environmentID, environment.id);
    EXPECT_EQ(picked.developerConversationID, first.id);
    EXPECT_EQ(failureOf([&] { pickUpStory(session(), story.id, addEnvironment().id, second.id); }),
              "\u2018Sign in\u2019 is already picked up.");
    const Item kept = session().require<Item>(story.id);
    EXPECT_EQ(kept.environmentID, environment.id);
    EXPECT_EQ(kept.developerConversationID, first.id);
    const auto events = eventsOf(story.id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].conversationID, first.id);
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(story.id), true).empty());
}

TEST_F(PickUpOperationsTest, TheReportCardIsKeptAsWrittenAndTheRetroTicksOnAndOff)
{
    const Epic epic = buildingEpic("Accounts");
    const RoleConversation retro = addConversation(ConversationRole::retro);
    const Event written = writeReportCard(session(), epic.id, "Went well.\n\nShip smaller.", retro.id);
    EXPECT_EQ(written.kind, EventKind::reportCard);
    EXPECT_EQ(written.detail, std::nullopt);
    EXPECT_EQ(written.conversationID, retro.id);
    EXPECT_EQ(session().require<Epic>(epic.id).reportCard, "Went well.\n\nShip smaller.");
    EXPECT_EQ(liveCompletion(session(), Stage::epic(EpicStage::retro), epic.id)->completedBy,
              Party::conversation(retro.id));

    const Date firstTick = closeRetro(session(), epic.id, true).retroClosedAt.value();
    advance();
    EXPECT_EQ(closeRetro(session(), epic.id, true).retroClosedAt, firstTick);
    EXPECT_EQ(closeRetro(session(), epic.id, false).retroClosedAt, std::nullopt);
    advance();
    EXPECT_EQ(closeRetro(session(), epic.id, true).retroClosedAt, session().now());
    EXPECT_NE(session().now(), firstTick);
}

TEST_F(PickUpOperationsTest, ClosingAnEnvironmentKeepsTheDiskFigureItWasGiven)
{
    const struct {
        const char *what;
        std::optional<std::int64_t> disk;
    } cases[] = {{"no figure", std::nullopt}, {"nothing returned", 0}, {"some returned", 2048}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Environment environment = addEnvironment();
        const Environment closed = closeEnvironment(session(), environment.id, c.disk, "story\nmerged");
        EXPECT_EQ(closed.status, EnvironmentStatus::removed);
        EXPECT_EQ(closed.closedAt, session().now());
        EXPECT_EQ(closed.diskReturnedKB, c.disk);
        EXPECT_EQ(history(environment.id).back(),
                  std::pair(std::string("environment_closed"), std::optional<std::string>("story · merged")));
    }
}

TEST_F(PickUpOperationsTest, AClosedEnvironmentIsNotClosedAgain)
{
    addEnvironment();
    addEnvironment();
    const Environment third = addEnvironment();
    ASSERT_EQ(third.index, 3);
    closeEnvironment(session(), third.id, 10, "done");
    EXPECT_REFUSED(closeEnvironment(session(), third.id, 20, "again"), "Environment 3 is already closed.");
}

} // namespace
} // namespace quorl::testing
