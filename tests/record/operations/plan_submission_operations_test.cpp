#include "transitions_fixture.h"

#include "record/operations/answer_operations.h"
#include "record/database/live_select.h"
#include "record/queries/person_queries.h"
#include "record/operations/plan_submission_operations.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl::testing {
namespace {

class PlanSubmissionTest : public TransitionsTest {
protected:
    Item m_item = signedOffItem("Accounts", ItemShape::epic);
    RoleConversation m_planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
};

TEST_F(PlanSubmissionTest, OnlyAnEpicThatNeedsTheGreenLightIsAsked)
{
    const Date marked = session().now();
    const struct {
        const char *what;
        bool signedOff;
        bool building;
        std::optional<std::string> planHash;
        bool asked;
        std::optional<Date> markAfter;
    } cases[] = {
        {"a written epic", false, false, "hash", true, std::nullopt},
        {"a signed-off epic", true, false, "hash", false, std::nullopt},
        {"a building epic", false, true, "hash", false, marked},
        {"an epic without a plan hash", false, false, std::nullopt, true, marked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Item item = signedOffItem(c.what, ItemShape::epic);
        Epic epic = planEpic(item.id, "Epic", c.planHash);
        epic.planOutOfDateAt = marked;
        if (c.signedOff)
            epic.signedOffAt = session().now();
        if (c.building)
            epic.signedOffAt = epic.buildStartedAt = session().now();
        epic = update(epic);
        advance();

        const SubmittedPlan sent = submitItemPlan(session(), item.id, m_planner.id, 30);
        EXPECT_EQ(sent.item.resolution, Resolution::planned);
        EXPECT_EQ(sent.item.resolvedAt, session().now());
        EXPECT_EQ(eventsOf(item.id).back().conversationID, m_planner.id);
        EXPECT_EQ(session().require<Epic>(epic.id).planOutOfDateAt, c.markAfter);
        EXPECT_EQ(inputsAbout(session(), epic.id, true), sent.proposals);
        ASSERT_EQ(sent.proposals.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(sent.proposals.front().minutes, 30);
            EXPECT_EQ(sent.proposals.front().openedBy, Party::conversation(m_planner.id));
        }

        advance();
        const SubmittedPlan again = submitItemPlan(session(), item.id, m_planner.id, std::nullopt);
        EXPECT_TRUE(again.proposals.empty()) << "a green light asked for is still open";
        EXPECT_EQ(again.item.resolvedAt, sent.item.resolvedAt);
    }
}

TEST_F(PlanSubmissionTest, AStoryOutcomeSendsItsOneStory)
{
    const Item item = signedOffItem("Sign in", ItemShape::story);
    planStory(item.id, "Sign in");
    const SubmittedPlan sent = submitItemPlan(session(), item.id, m_planner.id, std::nullopt);
    EXPECT_TRUE(sent.proposals.empty());
    EXPECT_EQ(history(item.id).back().second, "planned");
}

TEST_F(PlanSubmissionTest, SendingAgainAfterASendBackAsksAgain)
{
    Epic epic = planEpic(m_item.id, "Accounts");
    epic.planOutOfDateAt = session().now();
    update(epic);
    const SubmittedPlan first = submitItemPlan(session(), m_item.id, m_planner.id, std::nullopt);
    EXPECT_EQ(session().require<Epic>(epic.id).planOutOfDateAt, std::nullopt);
    const Input answered = sendBackPlan(session(), epic.id, "Fewer\n  phases");
    EXPECT_EQ(answered.id, first.proposals.front().id);
    EXPECT_EQ(answered.answer, "Fewer\n  phases");
    EXPECT_EQ(history(epic.id).back().second, "sent_back: Fewer · phases");
    advance();
    const SubmittedPlan second = submitItemPlan(session(), m_item.id, m_planner.id, std::nullopt);
    ASSERT_EQ(second.proposals.size(), 1u);
    EXPECT_NE(second.proposals.front().id, answered.id);
}

TEST_F(PlanSubmissionTest, LooseStoriesAreThoseOutsideThePlansOwnEpics)
{
    const Epic own = planEpic(m_item.id, "Own");
    const Epic foreign = planEpic(addItem("Other plan").id, "Foreign");
    planStory(m_item.id, "In own epic", own.id);
    const Item inForeign = planStory(m_item.id, "In foreign epic", foreign.id);
    const Item loose = planStory(m_item.id, "Loose");
    planStory(addItem("Unrelated").id, "Someone else's");
    const auto stories = storiesOfPlan(session(), m_item.id);
    std::vector<QUuid> ids;
    std::transform(stories.begin(), stories.end(), std::back_inserter(ids), [](const Item &item) { return item.id; });
    EXPECT_EQ(ids, (std::vector<QUuid>{inForeign.id, loose.id}));
}

TEST_F(PlanSubmissionTest, AnAutomaticGreenLightRecordsEveryStepInOrder)
{
    Epic epic = buildingEpic("Accounts");
    epic.coordinatorRePlans = true;
    epic = update(epic);
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator);
    advance();
    const Input answered
        = rePlanGreenLit(session(), epic.id, "hash-2", "Split\nsign-in", coordinator.id, "the old plan");
    EXPECT_EQ(answered.verdict, InputVerdict::greenLight);
    EXPECT_EQ(answered.answer, std::string(automaticGreenLight));
    EXPECT_EQ(answered.minutes, std::nullopt);
    const Epic after = session().require<Epic>(epic.id);
    EXPECT_EQ(after.planHash, "hash-2");
    EXPECT_EQ(after.signedOffAt, epic.signedOffAt);

    const auto events = selectLive<Event>(session(), "at = ?", "created_at, rowid", {sqlDate(session().now())});
    std::vector<std::pair<std::string, std::optional<std::string>>> lines;
    for (const Event &event : events)
        lines.emplace_back(std::string(rawValue(event.kind)), event.detail);
    const History expected{{"re_plan", "Split · sign-in"},
                           {"input_opened", "green_light"},
                           {"input_answered", "green_light"},
                           {"verdict", "green_light"},
                           {"green_light", "hash-2"}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(events.front().previousPlan, "the old plan");
    EXPECT_EQ(events.front().conversationID, coordinator.id);
}

TEST_F(PlanSubmissionTest, ARePlanWaitsForThePersonsGreenLight)
{
    const Epic epic = buildingEpic("Accounts");
    const RoleConversation coordinator = addConversation(ConversationRole::coordinator);
    const Input waiting = rePlan(session(), epic.id, "hash-2", "Add a phase", coordinator.id, 12, std::nullopt);
    EXPECT_EQ(waiting.kind, InputKind::greenLight);
    EXPECT_EQ(waiting.minutes, 12);
    EXPECT_EQ(session().require<Epic>(epic.id).planHash, "hash-2");
    answer(session(), waiting.id, InputVerdict::greenLight, std::nullopt);
    EXPECT_EQ(history(epic.id).back(), std::pair(std::string("green_light"), std::optional<std::string>("hash-2")));
}

} // namespace
} // namespace quorl::testing
