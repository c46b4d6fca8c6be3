#include "record/operations/answer_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/operations/planning_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/show_operations.h"
#include "record/setup/finding.h"
#include "record/store_session.h"
#include "record/types/option.h"
#include "record/vocabulary/one_line.h"

namespace quorl {

namespace {

ShowVerdict showVerdict(InputVerdict verdict)
{
    switch (verdict) {
    case InputVerdict::sentBack:
        return ShowVerdict::sentBack;
    case InputVerdict::directionRight:
        return ShowVerdict::directionRight;
    case InputVerdict::redirect:
        return ShowVerdict::redirect;
    default:
        return ShowVerdict::approved;
    }
}

void recordVerdict(StoreSession &session, EventSubjectKind subjectKind, const QUuid &subjectID, std::string detail)
{
    recordEvent(session, EventKind::verdict, subjectKind, subjectID, std::nullopt, std::move(detail));
}

void answerGreenLight(StoreSession &session, const Input &input, InputVerdict verdict,
                      const std::optional<std::string> &answer)
{
    if (verdict == InputVerdict::greenLight) {
        signOffPlanRow(session, input.aboutID);
        return;
    }
    if (!answer)
        throw QuorlError("Sending a plan back needs a note for the planner.");
    sendBackPlanRow(session, input, *answer);
}

void answerSignOff(StoreSession &session, const Input &input, InputVerdict verdict,
                   const std::optional<std::string> &answer)
{
    if (verdict == InputVerdict::sentBack && !answer)
        throw QuorlError("Sending an outcome back needs a note for the planner.");
    answerInputRow(session, input.id, verdict, answer);
    switch (verdict) {
    case InputVerdict::sentBack:
        withdrawOutcomeRow(session, input.aboutID, "sent back: " + oneLine(*answer));
        return;
    case InputVerdict::signedOff:
        signOffRow(session, input.aboutID);
        return;
    default:
        resolveRow(session, input.aboutID, Resolution::wontDo, answer, Party::person());
        return;
    }
}

void answerInvestigate(StoreSession &session, const Input &input, InputVerdict verdict,
                       const std::optional<std::string> &answer)
{
    answerInputRow(session, input.id, verdict, answer);
    if (verdict == InputVerdict::wontDo) {
        resolveRow(session, input.aboutID, Resolution::wontDo, answer, Party::person());
        return;
    }
    recordVerdict(session, EventSubjectKind::item, input.aboutID,
                  answer ? "investigate: " + oneLine(*answer) : std::string("investigate"));
}

void answerHousekeeping(StoreSession &session, const Input &input, InputVerdict verdict,
                        const std::optional<std::string> &answer)
{
    answerInputRow(session, input.id, verdict, answer);
    Finding finding = session.require<Finding>(input.aboutID);
    if (verdict == InputVerdict::dismiss) {
        finding.status = FindingStatus::dismissed;
        session.updateRow(finding);
    }
    recordVerdict(session, EventSubjectKind::finding, finding.id, std::string(rawValue(verdict)));
}

} // namespace

Input answer(StoreSession &session, const QUuid &inputID, InputVerdict verdict,
             const std::optional<std::string> &answer)
{
    return session.transaction([&] {
        const Input input = session.require<Input>(inputID);
        if (input.answeredAt)
            throw QuorlError("This input is already answered.");
        requireAcceptedVerdict(input, verdict);
        std::optional<Option> option;
        if (input.optionID)
            option = session.require<Option>(*input.optionID);
        const std::optional<std::string> text = answer ? answer : option ? std::optional(option->title) : std::nullopt;
        switch (input.kind) {
        case InputKind::look:
        case InputKind::direction:
            judgeInputRow(session, input, showVerdict(verdict), text);
            break;
        case InputKind::answer:
            if (!text)
                throw QuorlError("An answer needs its text.");
            answerQuestionRow(session, input.aboutID, *text, Party::person());
            break;
        case InputKind::greenLight:
            answerGreenLight(session, input, verdict, answer);
            break;
        case InputKind::signOff:
            answerSignOff(session, input, verdict, answer);
            break;
        case InputKind::investigate:
            answerInvestigate(session, input, verdict, answer);
            break;
        case InputKind::housekeeping:
            answerHousekeeping(session, input, verdict, answer);
            break;
        }
        return session.require<Input>(inputID);
    });
}

} // namespace quorl
