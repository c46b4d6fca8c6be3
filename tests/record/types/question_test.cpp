#include "record/types/question.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Question asked(QuestionRoute route = QuestionRoute::coordinator)
{
    return Question(QUuid::createUuid(), "Which port?", std::nullopt, route, std::nullopt,
                    at("2026-03-04T10:00:00.000Z"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt);
}

Question answeredBy(Question question, Party party)
{
    question.answeredAt = at("2026-03-04T11:00:00.000Z");
    question.answer = "8080";
    question.answeredBy = std::move(party);
    return question;
}

TEST(Question, RoundTripsThroughItsRow)
{
    Question full(QUuid::createUuid(), "  Which port?\nReally?", "context", QuestionRoute::projectManager,
                  QUuid::createUuid(), at("2026-03-04T10:00:00.000Z"), at("2026-03-04T10:05:00.000Z"), "",
                  Party::person(), "leaning 8080", std::nullopt);
    full = stampedSample(full);
    EXPECT_EQ(Question::schema.decode(storedRow(full)), full);
    Question reopened = stampedSample(asked(QuestionRoute::person));
    reopened.previousAnswer = "8080";
    EXPECT_EQ(Question::schema.decode(storedRow(reopened)), reopened);
    EXPECT_EQ(encodedColumns(full), (std::vector<std::string>{"conversation_id", "text", "context", "route",
                                                               "target_conversation_id", "asked_at", "answered_at",
                                                               "answer", "answered_by", "stance",
                                                               "previous_answer"}));
}

TEST(Question, EncodesWhoAnswered)
{
    const QUuid agent = uuid("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(storedRow(answeredBy(asked(), Party::quorl())).value("answered_by"), SQLValue("quorl"));
    EXPECT_EQ(storedRow(answeredBy(asked(), Party::conversation(agent))).value("answered_by"),
              SQLValue("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_TRUE(storedRow(asked()).value("answered_by").isNull());
}

TEST(Question, IsAnsweredWhileItHasAnAnswerTime)
{
    EXPECT_FALSE(asked().isAnswered());
    Question answered = answeredBy(asked(), Party::person());
    EXPECT_TRUE(answered.isAnswered());
    answered.deletedAt = at("2026-03-05T00:00:00.000Z");
    EXPECT_TRUE(answered.isAnswered());
}

TEST(Question, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(asked(), {
                                      {"route", SQLValue(), "questions.route is not present."},
                                      {"route", SQLValue("Person"),
                                       "questions.route is not one of person, coordinator, project_manager but "
                                       "'Person'."},
                                      {"text", SQLValue(), "questions.text is not present."},
                                      {"text", SQLValue(3), "questions.text is not text."},
                                      {"context", SQLValue(3), "questions.context is not text."},
                                      {"stance", SQLValue(3), "questions.stance is not text."},
                                      {"previous_answer", SQLValue(3), "questions.previous_answer is not text."},
                                      {"answered_by", SQLValue("nobody"),
                                       "'nobody' is not the person, Quorl or a conversation id."},
                                  });
}

TEST(Question, ValidationAppliesItsRulesInOrder)
{
    struct Case {
        Question question;
        std::string expected;
    };
    Question blank = asked(QuestionRoute::person);
    blank.text = "   \n";
    blank.targetConversationID = QUuid::createUuid();
    Question blankContext = asked();
    blankContext.context = "  ";
    Question answerOnly = asked();
    answerOnly.answer = "8080";
    Question noAnswerer = answeredBy(asked(), Party::person());
    noAnswerer.answeredBy.reset();
    Question answererOnly = asked();
    answererOnly.answeredBy = Party::person();
    Question targeted = asked(QuestionRoute::person);
    targeted.targetConversationID = QUuid::createUuid();
    Question reopened = asked();
    reopened.previousAnswer = "8080";
    Question answeredKeeping = answeredBy(asked(), Party::person());
    answeredKeeping.previousAnswer = "8000";
    Question emptyAnswer = answeredBy(asked(), Party::person());
    emptyAnswer.answer = "";
    const Case cases[] = {
        {asked(), ""},
        {blank, "A question cannot be empty."},
        {blankContext, "A question's context cannot be empty."},
        {answerOnly, "A question's answer and its time go together."},
        {noAnswerer, "A question's answer and who gave it go together."},
        {answererOnly, "A question's answer and who gave it go together."},
        {targeted, "A question to the person has no target conversation."},
        {asked(QuestionRoute::coordinator), ""},
        {reopened, ""},
        {answeredKeeping, "Only a reopened question keeps the answer it is changing."},
        {emptyAnswer, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.question), c.expected) << c.question.text;
}

} // namespace
} // namespace quorl
