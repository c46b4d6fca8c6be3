#include "record/types/question.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeQuestion(const Question &question)
{
    return {
        {"conversation_id", sqlUUID(question.conversationID)},
        {"text", SQLValue(question.text)},
        {"context", sqlText(question.context)},
        {"route", sql(question.route)},
        {"target_conversation_id", sqlUUID(question.targetConversationID)},
        {"asked_at", sqlDate(question.askedAt)},
        {"answered_at", sqlDate(question.answeredAt)},
        {"answer", sqlText(question.answer)},
        {"answered_by", question.answeredBy ? SQLValue(question.answeredBy->stored()) : SQLValue()},
        {"stance", sqlText(question.stance)},
        {"previous_answer", sqlText(question.previousAnswer)},
    };
}

Question decodeQuestion(const Row &row)
{
    const QUuid conversationID = row.uuid("conversation_id");
    std::string text = row.text("text");
    auto context = row.optionalText("context");
    const auto route = row.requiredEnum<QuestionRoute>("route");
    const auto targetConversationID = row.optionalUUID("target_conversation_id");
    const Date askedAt = row.date("asked_at");
    const auto answeredAt = row.optionalDate("answered_at");
    auto answer = row.optionalText("answer");
    const auto answeredBy = row.optionalParty("answered_by");
    auto stance = row.optionalText("stance");
    auto previousAnswer = row.optionalText("previous_answer");
    return row.stamped(Question(conversationID, std::move(text), std::move(context), route, targetConversationID,
                                askedAt, answeredAt, std::move(answer), answeredBy, std::move(stance),
                                std::move(previousAnswer)));
}

void validateQuestion(const Question &question)
{
    Check::notBlank(question.text, "A question");
    if (question.context)
        Check::notBlank(*question.context, "A question's context");
    if (question.answer.has_value() != question.answeredAt.has_value())
        throw QuorlError("A question's answer and its time go together.");
    if (question.answer.has_value() != question.answeredBy.has_value())
        throw QuorlError("A question's answer and who gave it go together.");
    if (question.route == QuestionRoute::person && question.targetConversationID)
        throw QuorlError("A question to the person has no target conversation.");
    if (question.previousAnswer && question.answeredAt)
        throw QuorlError("Only a reopened question keeps the answer it is changing.");
}

} // namespace

Question::Question(const QUuid &conversationID, std::string text, std::optional<std::string> context,
                   QuestionRoute route, std::optional<QUuid> targetConversationID, Date askedAt,
                   std::optional<Date> answeredAt, std::optional<std::string> answer, std::optional<Party> answeredBy,
                   std::optional<std::string> stance, std::optional<std::string> previousAnswer)
    : conversationID(conversationID),
      text(std::move(text)),
      context(std::move(context)),
      route(route),
      targetConversationID(targetConversationID),
      askedAt(askedAt),
      answeredAt(answeredAt),
      answer(std::move(answer)),
      answeredBy(std::move(answeredBy)),
      stance(std::move(stance)),
      previousAnswer(std::move(previousAnswer))
{
}

const RecordSchema<Question> Question::schema{"questions", encodeQuestion, decodeQuestion, validateQuestion};

} // namespace quorl
