#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/answer_operations.h"
#include "record/operations/input_operations.h"
#include "record/types/option.h"
#include "record/queries/person_queries.h"
#include "record/operations/question_operations.h"
#include "record/types/show.h"

namespace quorl::testing {
namespace {

class QuestionOperationsTest : public OperationsTest {
protected:
    Question askPerson(const std::string &text, std::vector<OptionDraft> options = {})
    {
        return ask(session(), text, std::nullopt, options, std::nullopt, QuestionRoute::person, m_planner.id,
                   std::nullopt, std::nullopt, std::nullopt);
    }
    Question askCoordinator(const std::string &text)
    {
        return ask(session(), text, std::nullopt, {}, std::nullopt, QuestionRoute::coordinator, m_planner.id,
                   m_coordinator.id, std::nullopt, std::nullopt);
    }
    std::vector<Input> openInputsOf(const Question &question) { return inputsAbout(session(), question.id, true); }

    Item m_item = addItem("Dark mode");
    RoleConversation m_planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
    RoleConversation m_coordinator = addConversation(ConversationRole::coordinator);
};

TEST_F(QuestionOperationsTest, AQuestionToThePersonOpensItsAnswerInput)
{
    const Question question = askPerson("Which colour?");
    EXPECT_EQ(history(question.id), (decltype(history(question.id)){{"question_asked", "person"}}));
    EXPECT_EQ(eventsConversation(question.id), m_planner.id);
    const auto inputs = openInputsOf(question);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].kind, InputKind::answer);
    EXPECT_EQ(inputs[0].openedBy, Party::conversation(m_planner.id));
    EXPECT_EQ(history(inputs[0].id).front().first, "input_opened");
}

TEST_F(QuestionOperationsTest, ARoutedQuestionWaitsForItsConversation)
{
    const Question question = askCoordinator("May I split the story?");
    EXPECT_EQ(history(question.id).front().second, "coordinator");
    EXPECT_TRUE(openInputsOf(question).empty());
    EXPECT_EQ(openQuestionsFor(session(), m_coordinator.id).size(), 1u);
}

TEST_F(QuestionOperationsTest, RefusesRoutesWithoutTheirTarget)
{
    EXPECT_REFUSED(ask(session(), "Q", std::nullopt, {}, std::nullopt, QuestionRoute::person, m_planner.id,
                       m_coordinator.id, std::nullopt, std::nullopt),
                   "A question to the person has no target conversation.");
    EXPECT_REFUSED(ask(session(), "Q", std::nullopt, {}, std::nullopt, QuestionRoute::projectManager, m_planner.id,
                       std::nullopt, std::nullopt, std::nullopt),
                   "A routed question names the conversation that owns it.");
    EXPECT_REFUSED(askPerson("  "), "A question cannot be empty.");
}

TEST_F(QuestionOperationsTest, StoresOptionsInOrderAndRefusesBadSets)
{
    const Question question
        = askPerson("Which colour?", {{"Blue", "calm", true}, {"Red", "loud", false}, {"Green", "", false}});
    const auto options = optionsOf(session(), question.id);
    ASSERT_EQ(options.size(), 3u);
    for (std::size_t i = 0; i < options.size(); ++i)
        EXPECT_EQ(options[i].position, std::int64_t(i));
    EXPECT_EQ(options[1].title, "Red");

    EXPECT_REFUSED(askPerson("Two recommended", {{"A", "", true}, {"B", "", true}}),
                   "At most one option is recommended.");
    EXPECT_REFUSED(askPerson("Twins", {{"A", "", false}, {"A", "", false}}), "Options have different titles.");
    EXPECT_REFUSED(askPerson("Blank", {{" ", "", false}}), "An option's title cannot be empty.");
}

TEST_F(QuestionOperationsTest, ChoosesAnOptionOfTheSameQuestion)
{
    const Question question = askPerson("Which colour?", {{"Blue", "", false}});
    const Question other = askPerson("Which font?", {{"Serif", "", false}});
    const Input input = openInputsOf(question).front();
    EXPECT_REFUSED(choose(session(), optionsOf(session(), other.id).front().id, input.id),
                   "That option belongs to another show or question.");
    const Input chosen = choose(session(), optionsOf(session(), question.id).front().id, input.id);
    EXPECT_EQ(chosen.optionID, optionsOf(session(), question.id).front().id);
    EXPECT_TRUE(chosen.isOpen());
}

TEST_F(QuestionOperationsTest, RefusesChoicesAndHandOversThatCannotBe)
{
    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(ask(session(), "Q", std::nullopt, {}, std::nullopt, QuestionRoute::coordinator, m_planner.id,
                       missing, std::nullopt, std::nullopt),
                   "No live conversations row " + id + ".");
    EXPECT_REFUSED(ask(session(), "Q", " \n", {}, std::nullopt, QuestionRoute::person, m_planner.id, std::nullopt,
                       std::nullopt, std::nullopt),
                   "A question's context cannot be empty.");
    EXPECT_REFUSED(askPerson("Q", {{"two\nlines", "", false}}), "An option's title must be one line.");

    const Question question = askPerson("Which colour?", {{"Blue", "", false}});
    const Input input = openInputsOf(question).front();
    EXPECT_REFUSED(choose(session(), missing, input.id), "No live options row " + id + ".");
    EXPECT_REFUSED(choose(session(), missing, missing), "No live inputs row " + id + ".");

    // An option offered with a show, picked for the show's look input.
    const Item story = addStory("Sign in");
    const Show show = addShow(story.id, addSurface("Browser").id, m_planner.id);
    session().transaction([&] { insertOptions(session(), {{"Wide", "", true}}, OptionAboutKind::show, show.id); });
    const Input look = session().transaction([&] {
        return openInputRow(session(), Input(InputKind::look, show.id, std::nullopt, std::nullopt, session().now(),
                                             Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt));
    });
    EXPECT_REFUSED(choose(session(), optionsOf(session(), show.id).front().id, look.id),
                   "Only a direction or an answer picks an option.");

    answer(session(), input.id, InputVerdict::answered, "Blue");
    EXPECT_REFUSED(choose(session(), optionsOf(session(), question.id).front().id, input.id),
                   "This input is already answered.");
    const Question routed = askCoordinator("Split?");
    answerQuestion(session(), routed.id, "No", Party::conversation(m_coordinator.id));
    EXPECT_REFUSED(questionFallsToPerson(session(), routed.id, std::nullopt, std::nullopt),
                   "This question is already answered.");
    EXPECT_REFUSED(passQuestionToPerson(session(), routed.id, m_coordinator.id, std::nullopt),
                   "This question is already answered.");
    EXPECT_REFUSED(answerQuestion(session(), missing, "x", Party::person()), "No live questions row " + id + ".");
    EXPECT_REFUSED(keepAnswer(session(), missing), "No live questions row " + id + ".");
}

TEST_F(QuestionOperationsTest, PassingToThePersonAddsTheConversationsWords)
{
    const Question question = askCoordinator("May I split the story?");
    const RoleConversation stranger = addConversation();
    EXPECT_REFUSED(passQuestionToPerson(session(), question.id, stranger.id, "yes"),
                   "Only the conversation a question was routed to passes it to the person.");

    const Input input = passQuestionToPerson(session(), question.id, m_coordinator.id, "  I lean to yes.\n");
    EXPECT_EQ(session().require<Question>(question.id).context, "I lean to yes.");
    EXPECT_EQ(input.openedBy, Party::conversation(m_coordinator.id));
    EXPECT_EQ(input.holdsUp, m_planner.id);
    EXPECT_EQ(input.minutes, std::nullopt);
}

TEST_F(QuestionOperationsTest, PassingAddsToAnEarlierContextAfterAnEmptyLine)
{
    const Question question = ask(session(), "Split?", "It is big.", {}, std::nullopt, QuestionRoute::coordinator,
                                  m_planner.id, m_coordinator.id, std::nullopt, std::nullopt);
    const Question blank = askCoordinator("Merge?");
    passQuestionToPerson(session(), blank.id, m_coordinator.id, " \n ");
    EXPECT_EQ(session().require<Question>(blank.id).updatedAt, blank.updatedAt);
    passQuestionToPerson(session(), question.id, m_coordinator.id, "Yes.");
    EXPECT_EQ(session().require<Question>(question.id).context, "It is big.\n\nYes.");
}

TEST_F(QuestionOperationsTest, FallsToThePersonOnlyWhenRouted)
{
    const Question routed = askCoordinator("Split?");
    const Input input = questionFallsToPerson(session(), routed.id, std::nullopt, 5);
    EXPECT_EQ(input.openedBy, Party::quorl());
    EXPECT_EQ(input.minutes, 5);
    EXPECT_REFUSED(questionFallsToPerson(session(), routed.id, std::nullopt, std::nullopt),
                   "A answer input is already open on that.");
    const Question personal = askPerson("Colour?");
    EXPECT_REFUSED(questionFallsToPerson(session(), personal.id, std::nullopt, std::nullopt),
                   "This question was asked of the person already.");
}

TEST_F(QuestionOperationsTest, AnsweringAnswersTheOpenInputOnce)
{
    const Question question = askPerson("Colour?");
    const Input input = openInputsOf(question).front();
    EXPECT_REFUSED(answerQuestion(session(), question.id, "  ", Party::person()), "An answer cannot be empty.");
    const Question answered = answerQuestion(session(), question.id, "Blue", Party::conversation(m_coordinator.id));
    EXPECT_EQ(answered.answer, "Blue");
    EXPECT_EQ(answered.answeredBy, Party::conversation(m_coordinator.id));
    EXPECT_EQ(history(question.id).back(), std::pair(std::string("question_answered"), std::optional<std::string>()));
    EXPECT_EQ(eventsOf(question.id).back().conversationID, m_coordinator.id);
    EXPECT_EQ(session().require<Input>(input.id).verdict, InputVerdict::answered);
    EXPECT_EQ(session().require<Input>(input.id).answer, "Blue");
    EXPECT_REFUSED(answerQuestion(session(), question.id, "Red", Party::person()),
                   "This question is already answered.");
}

TEST_F(QuestionOperationsTest, ReopeningIsForThePersonsOwnAnswerOnAnItemInPlanning)
{
    const Question byConversation = askCoordinator("Split?");
    answerQuestion(session(), byConversation.id, "No", Party::conversation(m_coordinator.id));
    EXPECT_REFUSED(reopenQuestion(session(), byConversation.id), "Only the person's own answer is changed.");

    const Question question = askPerson("Colour?");
    answerQuestion(session(), question.id, "Blue", Party::person());
    Item item = session().require<Item>(m_item.id);
    item.outcome = ItemShape::story;
    item.outcomeName = "Dark mode";
    item.outcomeProposedAt = session().now();
    item.signedOffAt = session().now();
    update(item);
    EXPECT_REFUSED(reopenQuestion(session(), question.id),
                   "'Dark mode's outcome is signed off; its answers are settled.");

    item = session().require<Item>(m_item.id);
    item.resolution = Resolution::story;
    item.resolvedAt = session().now();
    update(item);
    EXPECT_REFUSED(reopenQuestion(session(), question.id), "Only a question about an item in Planning is changed.");
}

class ChangingAnswerTest : public QuestionOperationsTest {
protected:
    ChangingAnswerTest()
    {
        answerQuestion(session(), m_question.id, "Blue", Party::person());
        Item item = session().require<Item>(m_item.id);
        item.outcome = ItemShape::story;
        item.outcomeName = "Dark mode";
        item.outcomeProposedAt = session().now();
        update(item);
    }
    Question m_question = askPerson("Colour?");
};

TEST_F(ChangingAnswerTest, ReopeningMovesTheAnswerAsideAndOpensAnInput)
{
    const Question reopened = reopenQuestion(session(), m_question.id);
    EXPECT_EQ(reopened.previousAnswer, "Blue");
    EXPECT_EQ(reopened.answer, std::nullopt);
    EXPECT_EQ(reopened.answeredBy, std::nullopt);
    const auto inputs = openInputsOf(m_question);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].openedBy, Party::person());
}

TEST_F(ChangingAnswerTest, TheSameAnswerAgainKeepsTheOutcome)
{
    reopenQuestion(session(), m_question.id);
    answerQuestion(session(), m_question.id, "Blue", Party::person());
    EXPECT_EQ(history(m_question.id).back().second, "changed from: Blue");
    EXPECT_EQ(session().require<Item>(m_item.id).outcome, ItemShape::story);
}

TEST_F(ChangingAnswerTest, AChangedAnswerWithdrawsTheOutcome)
{
    reopenQuestion(session(), m_question.id);
    answer(session(), openInputsOf(m_question).front().id, InputVerdict::answered, "Green");
    const Item item = session().require<Item>(m_item.id);
    EXPECT_EQ(item.outcome, std::nullopt);
    EXPECT_EQ(history(m_item.id).back().second, "outcome withdrawn: an answer changed");
}

TEST_F(ChangingAnswerTest, KeepingTheAnswerDeletesTheReopenedInput)
{
    const auto eventsBefore = rowCount("events");
    reopenQuestion(session(), m_question.id);
    const Input reopenedInput = openInputsOf(m_question).front();
    advance();
    const Question kept = keepAnswer(session(), m_question.id);
    EXPECT_EQ(kept.answer, "Blue");
    EXPECT_EQ(kept.answeredAt, session().now());
    EXPECT_EQ(kept.answeredBy, Party::person());
    EXPECT_EQ(kept.previousAnswer, std::nullopt);
    EXPECT_EQ(session().fetch<Input>(reopenedInput.id), std::nullopt);
    EXPECT_EQ(rowCount("events"), eventsBefore + 1) << "only the reopened input's input_opened";
    EXPECT_REFUSED(keepAnswer(session(), m_question.id), "This answer is not being changed.");
}

} // namespace
} // namespace quorl::testing
