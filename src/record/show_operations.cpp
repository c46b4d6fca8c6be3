#include "record/show_operations.h"

#include "core/quorl_error.h"
#include "record/event_recording.h"
#include "record/input_operations.h"
#include "record/item.h"
#include "record/one_line.h"
#include "record/person_queries.h"
#include "record/stage_completion_operations.h"
#include "record/store_session.h"

#include <string>

namespace quorl {

namespace {

Show requireUnjudged(StoreSession &session, const QUuid &showID)
{
    Show show = session.require<Show>(showID);
    if (show.verdict)
        throw QuorlError("This show already has a verdict.");
    return show;
}

InputVerdict inputVerdict(ShowVerdict verdict)
{
    switch (verdict) {
    case ShowVerdict::approved:
        return InputVerdict::approved;
    case ShowVerdict::sentBack:
        return InputVerdict::sentBack;
    case ShowVerdict::directionRight:
        return InputVerdict::directionRight;
    case ShowVerdict::redirect:
        break;
    }
    return InputVerdict::redirect;
}

void settleStages(StoreSession &session, const Show &show, ShowVerdict verdict)
{
    const bool signsOff = verdict == ShowVerdict::approved || verdict == ShowVerdict::directionRight;
    if (show.subtaskID) {
        if (signsOff)
            settleSubtasks(session, show.storyID);
        return;
    }
    if (verdict != ShowVerdict::approved)
        return;
    const auto item = session.fetch<Item>(show.storyID);
    if (item && item->resolution == Resolution::story)
        completeIfNeeded(session, Stage::story(StoryStage::build), show.storyID, Party::quorl());
}

Show judge(StoreSession &session, Show show, const QUuid &inputID, ShowVerdict verdict,
           const std::optional<std::string> &note)
{
    answerInputRow(session, inputID, inputVerdict(verdict), note);
    show.verdict = verdict;
    show.verdictAt = session.now();
    show.verdictNote = note;
    Show stored = session.updateRow(show);
    std::string detail(rawValue(verdict));
    if (note)
        detail += ": " + oneLine(*note);
    const EventSubjectKind subjectKind = stored.subtaskID ? EventSubjectKind::subtask : EventSubjectKind::story;
    recordEvent(session, EventKind::verdict, subjectKind, stored.subtaskID.value_or(stored.storyID), std::nullopt,
                detail, stored.commitSHA);
    settleStages(session, stored, verdict);
    return stored;
}

} // namespace

Show judgeRow(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note)
{
    Show show = requireUnjudged(session, showID);
    const auto open = inputsAbout(session, showID, true);
    if (open.empty())
        throw QuorlError("This show has no open input.");
    return judge(session, std::move(show), open.front().id, verdict, note);
}

Show judgeInputRow(StoreSession &session, const Input &input, ShowVerdict verdict,
                   const std::optional<std::string> &note)
{
    Show show = requireUnjudged(session, input.aboutID);
    return judge(session, std::move(show), input.id, verdict, note);
}

} // namespace quorl
