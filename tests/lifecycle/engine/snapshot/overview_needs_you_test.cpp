#include "overview_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using ::testing::ElementsAre;

using NeedsYouRows = OverviewTest;

TEST_F(NeedsYouRows, InvestigateInputsMakeOneRowAtTheFirstOnesPlace)
{
    const Item story = addItem("Sign-in page", Resolution::story);
    const Show show = addShow(story.id, std::nullopt, "abc1234");
    const Input first = addInput(InputKind::investigate, addItem("Crash on start").id);
    const Input look = addInput(InputKind::look, show.id);
    const Input second = addInput(InputKind::investigate, addItem("Slow search").id);
    const Input third = addInput(InputKind::investigate, addItem("Odd colours").id);

    const std::vector<NeedsYouRow> rows = needsYou();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, first.id);
    EXPECT_EQ(rows[0].kind, InputKind::investigate);
    EXPECT_EQ(rows[0].what, "3 items to investigate");
    EXPECT_THAT(rows[0].inputIDs, ElementsAre(first.id, second.id, third.id));
    EXPECT_EQ(rows[1].id, look.id);
    EXPECT_EQ(rows[1].what, "Sign-in page") << "a show without a subtask is named by its story";
    EXPECT_EQ(rows[1].surface, "Browser") << "an input naming no surface uses the show's";
    ASSERT_TRUE(rows[1].place);
    EXPECT_EQ(rows[1].place->surface, "Browser");
    EXPECT_FALSE(rows[1].soon);

    runTask(store->remove<Input>(second.id));
    runTask(store->remove<Input>(third.id));
    EXPECT_EQ(needsYou()[0].what, "1 item to investigate");
}

TEST_F(NeedsYouRows, AnswersAboutOnePlanningItemJoinOneRow)
{
    const Item item = addItem("Offline mode");
    const RoleConversation planner = addConversationAbout(ConversationAboutKind::item, item.id);
    const Input first = addInput(InputKind::answer, addQuestion(planner.id, "Which screens?").id);
    const Input second = addInput(InputKind::answer, addQuestion(planner.id, "How long offline?").id);

    const std::vector<NeedsYouRow> rows = needsYou();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, first.id);
    EXPECT_EQ(rows[0].kind, InputKind::answer);
    EXPECT_EQ(rows[0].what, "2 questions · Offline mode");
    EXPECT_THAT(rows[0].inputIDs, ElementsAre(first.id, second.id));
    EXPECT_EQ(rows[0].item, item.id);
    EXPECT_TRUE(rows[0].soon) << "no answer holds up a story";

    // One answer that holds something up makes the whole row matter now.
    Input holding = second;
    holding.holdsUp = addItem("Sync", Resolution::story).id;
    change(holding);
    EXPECT_FALSE(needsYou()[0].soon);
}

TEST_F(NeedsYouRows, AnAnswerJoinsAnEarlierSignOffRowAndKeepsItsKind)
{
    const Item item = addItem("Offline mode");
    const RoleConversation planner = addConversationAbout(ConversationAboutKind::item, item.id);
    const Input signOff = addInput(InputKind::signOff, item.id);
    const Input question = addInput(InputKind::answer, addQuestion(planner.id, "Which screens?").id);

    const std::vector<NeedsYouRow> rows = needsYou();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, signOff.id);
    EXPECT_EQ(rows[0].kind, InputKind::signOff);
    EXPECT_EQ(rows[0].what, "2 questions · Offline mode");
    EXPECT_THAT(rows[0].inputIDs, ElementsAre(signOff.id, question.id));
    EXPECT_FALSE(rows[0].soon);
}

TEST_F(NeedsYouRows, SoonRowsComeLastAndHousekeepingNeedsAHeldStory)
{
    const RoleConversation loose = addConversation(ConversationRole::developer, std::nullopt);
    const Input soon = addInput(InputKind::answer, addQuestion(loose.id, "Tabs or spaces?").id);
    const Finding finding = addFinding("Set up the tests", SetupPart::tests);
    addInput(InputKind::housekeeping, finding.id);
    const Item held = addItem("Checkout", Resolution::story);
    const Input holding = addInput(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt, held.id);
    const Input greenLight = addInput(InputKind::greenLight, addEpic("Payments").id);

    const std::vector<NeedsYouRow> rows = needsYou();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, holding.id);
    EXPECT_EQ(rows[0].what, "Set up the tests");
    EXPECT_EQ(rows[1].id, greenLight.id);
    EXPECT_EQ(rows[1].what, "Payments");
    EXPECT_EQ(rows[2].id, soon.id);
    EXPECT_EQ(rows[2].what, "Tabs or spaces?");
    EXPECT_TRUE(rows[2].soon);
    EXPECT_EQ(rows[2].item, std::nullopt);
}

TEST_F(NeedsYouRows, AnInputOnAMissingRecordIsLeftOutAndLogged)
{
    struct Case {
        InputKind kind;
        const char *gap;
    };
    const Case cases[] = {
        {InputKind::look, "A look waits on a show the record does not have."},
        {InputKind::direction, "A direction waits on a show the record does not have."},
        {InputKind::answer, "An answer waits on a missing question."},
        {InputKind::greenLight, "A sign off waits on a missing epic."},
        {InputKind::signOff, "A sign-off waits on a missing item."},
    };
    const Input kept = addInput(InputKind::signOff, addItem("Offline mode").id);
    for (const Case &each : cases) {
        // The record it names is soft-deleted: it counts as missing.
        const Item gone = addItem("Gone");
        runTask(store->remove<Item>(gone.id));
        const Input dangling = addInput(each.kind, gone.id);
        const std::vector<NeedsYouRow> rows = needsYou();
        ASSERT_EQ(rows.size(), 1u) << each.gap;
        EXPECT_EQ(rows[0].id, kept.id);
        ASSERT_FALSE(logged().empty());
        EXPECT_EQ(logged().back(), each.gap);
        runTask(store->remove<Input>(dangling.id));
    }

    const Finding removed = addFinding("Gone");
    removeFinding(removed.id);
    const Input housekeeping
        = addInput(InputKind::housekeeping, removed.id, std::nullopt, std::nullopt, addItem("Held").id);
    EXPECT_EQ(needsYou().size(), 1u);
    EXPECT_EQ(logged().back(), "A set-up input waits on a missing finding.");
    runTask(store->remove<Input>(housekeeping.id));

    const Item story = addItem("Sign-in page", Resolution::story);
    Show show = addShow(story.id, std::nullopt, "abc1234");
    const Input look = addInput(InputKind::look, show.id);
    runTask(store->remove<Item>(story.id));
    EXPECT_EQ(needsYou().size(), 1u);
    EXPECT_EQ(logged().back(), "A show names a missing story.");
    runTask(store->remove<Input>(look.id));

    const Item other = addItem("Checkout", Resolution::story);
    const Subtask subtask = addSubtask(other.id, 0, "Pay by card");
    const Show ofSubtask = addShow(other.id, subtask.id, "abc1234");
    const Input onSubtask = addInput(InputKind::look, ofSubtask.id);
    EXPECT_EQ(needsYou().back().what, "Pay by card") << "a show of a subtask is named by the subtask";
    runTask(store->remove<Subtask>(subtask.id));
    EXPECT_EQ(needsYou().size(), 1u);
    EXPECT_EQ(logged().back(), "A show names a missing subtask.");
    runTask(store->remove<Input>(onSubtask.id));

    const Surface gone = addSurface("Phone");
    runTask(store->remove<Surface>(gone.id));
    addInput(InputKind::look, addShow(other.id, std::nullopt, "abc1234").id, std::nullopt, gone.id);
    EXPECT_EQ(needsYou().size(), 1u);
    EXPECT_EQ(logged().back(), "A show names a missing surface.");
}

} // namespace
} // namespace quorl::testing
