#include "lifecycle/engine/decision/input_detail.h"

#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class InputWhy : public RecordFixture {
protected:
    std::string why(const Input &input, bool first, std::optional<std::string> surface = std::nullopt)
    {
        return runTask(InputDetail::whyOf(input, first, std::move(surface), store));
    }
    std::string whyFailure(const Input &input)
    {
        return failureOf([&] { why(input, true); });
    }
    Input holding(InputKind kind, std::optional<QUuid> holdsUp, std::optional<QUuid> holds = std::nullopt)
    {
        Input input = inputRecord(kind, fixedID("f"));
        input.holdsUp = holdsUp;
        input.holds = holds;
        return input;
    }
};

TEST_F(InputWhy, NamesWhatTheInputHoldsUpInLookupOrder)
{
    const QUuid developer = add(conversationRecord(ConversationRole::developer)).id;
    const QUuid adhoc = add(conversationRecord(ConversationRole::adhoc)).id;
    const Epic epic = add(epicRecord("Checkout"));
    const QUuid phase = add(phaseRecord(epic.id, 0, "Cart")).id;
    // The same id as a conversation and a phase is read as the conversation.
    add(conversationRecord(ConversationRole::planner), "aa");
    add(phaseRecord(epic.id, 2, "Pay"), "aa");
    struct Case {
        Input input;
        bool first;
        std::optional<std::string> surface;
        std::string expected;
    };
    const std::vector<Case> cases{
        {holding(InputKind::look, developer), true, "Web", "First because the developer has stopped for your verdict."},
        {holding(InputKind::look, developer), false, {}, "Holding up the developer, stopped for your verdict."},
        {holding(InputKind::answer, developer), true, {}, "First because the developer has stopped for your answer."},
        {holding(InputKind::answer, adhoc), false, {}, "Holding up the conversation, stopped for your answer."},
        {holding(InputKind::look, phase), false, {}, "Holding up phase 1 of Checkout."},
        {holding(InputKind::look, phase), true, {}, "First because phase 1 of Checkout is waiting on it."},
        {holding(InputKind::look, fixedID("aa")), false, {}, "Holding up the planner, stopped for your verdict."},
        {holding(InputKind::look, developer, fixedID("5")), false, {}, "Holding up the developer, stopped for your verdict."},
        {holding(InputKind::housekeeping, std::nullopt, fixedID("5")), true, {},
         "First because it holds the first story in the queue."},
        {holding(InputKind::housekeeping, std::nullopt, fixedID("5")), false, {}, "Holding up the first story in the queue."},
        {holding(InputKind::look, std::nullopt), true, "Web", "First because it is the oldest waiting on Web."},
        {holding(InputKind::answer, std::nullopt), true, {}, "First because it is the oldest waiting."},
        {holding(InputKind::look, std::nullopt), false, "Web", "Nothing is stopped on this."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(why(c.input, c.first, c.surface), c.expected);
}

TEST_F(InputWhy, FailsWhenWhatItHoldsUpIsGone)
{
    const QUuid gone = add(conversationRecord()).id;
    remove<RoleConversation>(gone);
    const Epic epic = add(epicRecord("Checkout"));
    const QUuid phase = add(phaseRecord(epic.id, 0, "Cart")).id;
    remove<Epic>(epic.id);
    const std::string sentence = "This input holds up something the record does not have.";
    EXPECT_EQ(whyFailure(holding(InputKind::look, gone)), sentence);
    EXPECT_EQ(whyFailure(holding(InputKind::look, phase)), sentence);
    EXPECT_EQ(whyFailure(holding(InputKind::look, fixedID("99"))), sentence);
}

TEST_F(InputWhy, PlacesAStoryByItsEpicAndPhase)
{
    const Epic epic = add(epicRecord("Checkout"));
    const QUuid phase = add(phaseRecord(epic.id, 2, "Pay")).id;
    const QUuid deletedPhase = add(phaseRecord(epic.id, 0, "Cart")).id;
    remove<Phase>(deletedPhase);
    const Epic goneEpic = add(epicRecord("Gone"));
    remove<Epic>(goneEpic.id);
    const auto placed = [&](std::optional<Resolution> resolution, std::optional<QUuid> epicID,
                            std::optional<QUuid> phaseID) {
        Item item = itemRecord("Cart", resolution);
        item.epicID = epicID;
        item.phaseID = phaseID;
        return runTask(InputDetail::placeOf(item, store));
    };
    EXPECT_EQ(placed(Resolution::story, {}, {}), "on main");
    EXPECT_EQ(placed(std::nullopt, {}, {}), std::nullopt);
    EXPECT_EQ(placed(Resolution::planned, {}, {}), std::nullopt);
    EXPECT_EQ(placed(Resolution::story, epic.id, phase), "Checkout, phase 3");
    EXPECT_EQ(placed(Resolution::story, epic.id, deletedPhase), "Checkout");
    EXPECT_EQ(placed(Resolution::story, epic.id, {}), "Checkout");
    EXPECT_EQ(failureOf([&] { placed(Resolution::story, goneEpic.id, {}); }), "A story names a missing epic.");
}

TEST_F(InputWhy, ListsOnlyQuestionsRoutedAwayFromThePerson)
{
    const QUuid story = add(itemRecord("Cart", Resolution::story)).id;
    RoleConversation developer = conversationRecord();
    developer.aboutKind = ConversationAboutKind::item;
    developer.aboutID = story;
    const QUuid asker = add(developer).id;
    developer.id = QUuid::createUuid();
    const QUuid goneAsker = add(developer).id;
    const Date now = clock.now();
    const auto ask = [&](const QUuid &conversation, QuestionRoute route, std::string text, bool answered = false) {
        Question question = questionRecord(conversation, std::move(text));
        question.route = route;
        question.askedAt = now - std::chrono::seconds(90);
        if (answered) {
            question.answeredAt = now;
            question.answer = "Yes";
            question.answeredBy = Party::person();
        }
        add(question);
    };
    ask(asker, QuestionRoute::coordinator, "Which API?\n  The new one?");
    ask(asker, QuestionRoute::person, "For the person");
    ask(asker, QuestionRoute::projectManager, "Answered already", true);
    ask(asker, QuestionRoute::projectManager, "Which port?");
    ask(goneAsker, QuestionRoute::coordinator, "Of a gone conversation");
    remove<RoleConversation>(goneAsker);
    EXPECT_EQ(runTask(InputDetail::routedQuestions(story, store, now)),
              (std::vector<std::string>{"Asked the coordinator 1 min ago: Which API? · The new one?",
                                        "Asked the project manager 1 min ago: Which port?"}));
    EXPECT_TRUE(runTask(InputDetail::routedQuestions(fixedID("77"), store, now)).empty());
}

} // namespace
} // namespace quorl::testing
