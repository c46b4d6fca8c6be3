#include "record/operations/question_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/vocabulary/one_line.h"
#include "record/queries/person_queries.h"
#include "record/operations/planning_operations.h"
#include "record/types/role_conversation.h"
#include "record/store_session.h"
#include "record/vocabulary/text_trimming.h"

#include <set>

namespace quorl {

namespace {

Input openAnswerInput(StoreSession &session, const QUuid &questionID, const Party &openedBy,
                      const std::optional<QUuid> &holdsUp, std::optional<std::int64_t> minutes)
{
    return openInputRow(session,
                        Input(InputKind::answer, questionID, std::nullopt, holdsUp, session.now(), openedBy, minutes,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

Question requireUnanswered(StoreSession &session, const QUuid &questionID)
{
    Question question = session.require<Question>(questionID);
    if (question.answeredAt)
        throw QuorlError("This question is already answered.");
    return question;
}

} // namespace

Question ask(StoreSession &session, const std::string &text, const std::optional<std::string> &context,
             const std::vector<OptionDraft> &options, const std::optional<std::string> &stance, QuestionRoute route,
             const QUuid &from, const std::optional<QUuid> &target, const std::optional<QUuid> &holdsUp,
             std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        if (route == QuestionRoute::person && target)
            throw QuorlError("A question to the person has no target conversation.");
        if (route != QuestionRoute::person && !target)
            throw QuorlError("A routed question names the conversation that owns it.");
        if (target)
            session.require<RoleConversation>(*target);
        Question question = session.insertRow(Question(from, text, context, route, target, session.now(), std::nullopt,
                                                       std::nullopt, std::nullopt, stance, std::nullopt));
        insertOptions(session, options, OptionAboutKind::question, question.id);
        recordEvent(session, EventKind::questionAsked, EventSubjectKind::question, question.id, from,
                    std::string(rawValue(route)));
        if (route == QuestionRoute::person)
            openAnswerInput(session, question.id, Party::conversation(from), holdsUp, minutes);
        return question;
    });
}

void insertOptions(StoreSession &session, const std::vector<OptionDraft> &options, OptionAboutKind aboutKind,
                   const QUuid &aboutID)
{
    std::size_t recommended = 0;
    for (const OptionDraft &option : options)
        recommended += option.recommended ? 1 : 0;
    if (recommended > 1)
        throw QuorlError("At most one option is recommended.");
    std::set<std::string> titles;
    for (const OptionDraft &option : options) {
        if (!titles.insert(option.title).second)
            throw QuorlError("Options have different titles.");
    }
    std::int64_t position = 0;
    for (const OptionDraft &option : options)
        session.insertRow(Option(aboutKind, aboutID, position++, option.title, option.detail, option.recommended));
}

Input choose(StoreSession &session, const QUuid &optionID, const QUuid &inputID)
{
    return session.transaction([&] {
        Input input = session.require<Input>(inputID);
        if (input.answeredAt)
            throw QuorlError("This input is already answered.");
        const Option option = session.require<Option>(optionID);
        if (option.aboutID != input.aboutID)
            throw QuorlError("That option belongs to another show or question.");
        input.optionID = option.id;
        return session.updateRow(input);
    });
}

Input questionFallsToPerson(StoreSession &session, const QUuid &questionID, const std::optional<QUuid> &holdsUp,
                            std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        const Question question = requireUnanswered(session, questionID);
        if (question.route == QuestionRoute::person)
            throw QuorlError("This question was asked of the person already.");
        return openAnswerInput(session, questionID, Party::quorl(), holdsUp, minutes);
    });
}

Input passQuestionToPerson(StoreSession &session, const QUuid &questionID, const QUuid &by,
                           const std::optional<std::string> &adding)
{
    return session.transaction([&] {
        Question question = requireUnanswered(session, questionID);
        if (question.route == QuestionRoute::person || question.targetConversationID != by)
            throw QuorlError("Only the conversation a question was routed to passes it to the person.");
        const std::string added = adding ? trimmedOfWhitespaceAndLineBreaks(*adding) : std::string();
        if (!added.empty()) {
            question.context = question.context ? *question.context + "\n\n" + added : added;
            session.updateRow(question);
        }
        return openAnswerInput(session, questionID, Party::conversation(by), question.conversationID, std::nullopt);
    });
}

Question answerQuestion(StoreSession &session, const QUuid &questionID, const std::string &answer, const Party &by)
{
    return session.transaction([&] { return answerQuestionRow(session, questionID, answer, by); });
}

Question answerQuestionRow(StoreSession &session, const QUuid &questionID, const std::string &answer, const Party &by)
{
    Question question = requireUnanswered(session, questionID);
    Check::notBlank(answer, "An answer");
    const std::optional<std::string> earlier = question.previousAnswer;
    question.answeredAt = session.now();
    question.answer = answer;
    question.answeredBy = by;
    question.previousAnswer.reset();
    Question stored = session.updateRow(question);
    std::optional<std::string> detail;
    if (earlier)
        detail = "changed from: " + oneLine(*earlier);
    recordEvent(session, EventKind::questionAnswered, EventSubjectKind::question, questionID, by.conversationID(),
                detail);
    const auto open = inputsAbout(session, questionID, true);
    if (!open.empty())
        answerInputRow(session, open.front().id, InputVerdict::answered, answer);
    if (earlier && *earlier != answer) {
        const auto item = planningItemOfQuestion(session, questionID);
        if (item && item->outcome)
            withdrawOutcomeRow(session, item->id, "an answer changed");
    }
    return stored;
}

Question reopenQuestion(StoreSession &session, const QUuid &questionID)
{
    return session.transaction([&] {
        Question question = session.require<Question>(questionID);
        if (question.route != QuestionRoute::person || question.answeredBy != Party::person())
            throw QuorlError("Only the person's own answer is changed.");
        if (!question.answer)
            throw QuorlError("This question is not answered yet.");
        const auto item = planningItemOfQuestion(session, questionID);
        if (!item)
            throw QuorlError("Only a question about an item in Planning is changed.");
        if (item->signedOffAt)
            throw QuorlError("'" + item->title + "'s outcome is signed off; its answers are settled.");
        question.previousAnswer = question.answer;
        question.answer.reset();
        question.answeredAt.reset();
        question.answeredBy.reset();
        Question stored = session.updateRow(question);
        openAnswerInput(session, questionID, Party::person(), std::nullopt, std::nullopt);
        return stored;
    });
}

Question keepAnswer(StoreSession &session, const QUuid &questionID)
{
    return session.transaction([&] {
        Question question = session.require<Question>(questionID);
        if (!question.previousAnswer)
            throw QuorlError("This answer is not being changed.");
        question.answer = question.previousAnswer;
        question.answeredAt = session.now();
        question.answeredBy = Party::person();
        question.previousAnswer.reset();
        Question stored = session.updateRow(question);
        const auto open = inputsAbout(session, questionID, true);
        if (!open.empty())
            session.remove<Input>(open.front().id);
        return stored;
    });
}

} // namespace quorl
