#include "record/operations/show_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/check.h"
#include "record/types/item.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"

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

// A subtask's show belongs to the subtask's history, a whole story's show
// to the story's.
Event recordOnPart(StoreSession &session, const Show &show, EventKind kind, const std::optional<QUuid> &conversation,
                   std::string detail)
{
    const EventSubjectKind subjectKind = show.subtaskID ? EventSubjectKind::subtask : EventSubjectKind::story;
    return recordEvent(session, kind, subjectKind, show.subtaskID.value_or(show.storyID), conversation,
                       std::move(detail), show.commitSHA);
}

// The stage a show's sign-off stands for.
Stage signedOffStage(const Show &show)
{
    return Stage::story(show.subtaskID ? StoryStage::subtasks : StoryStage::build);
}

void settleStages(StoreSession &session, const Show &show, ShowVerdict verdict)
{
    if (show.subtaskID) {
        if (signsOff(verdict))
            settleSubtasks(session, show.storyID);
        return;
    }
    if (verdict != ShowVerdict::approved)
        return;
    const auto item = session.fetch<Item>(show.storyID);
    if (item && item->resolution == Resolution::story)
        completeIfNeeded(session, Stage::story(StoryStage::build), show.storyID, Party::quorl());
}

Show giveVerdict(StoreSession &session, Show show, const QUuid &inputID, ShowVerdict verdict,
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
    recordOnPart(session, stored, EventKind::verdict, std::nullopt, detail);
    settleStages(session, stored, verdict);
    return stored;
}

InputKind inputKindFor(const Item &item, const std::optional<Subtask> &subtask)
{
    if ((subtask && subtask->prototype) || !item.isStory())
        return InputKind::direction;
    return InputKind::look;
}

RecordedShow recordShowRow(StoreSession &session, const QUuid &storyID, const std::optional<QUuid> &subtaskID,
                           const QUuid &surfaceID, const QUuid &conversationID, const std::string &commit,
                           const std::string &whatToCheck, const std::optional<std::string> &address,
                           const std::vector<OptionDraft> &options, std::optional<std::int64_t> minutes,
                           const std::optional<QUuid> &holdsUp)
{
    const Item item = session.require<Item>(storyID);
    std::optional<Subtask> subtask;
    if (subtaskID) {
        subtask = session.require<Subtask>(*subtaskID);
        if (subtask->storyID != storyID)
            throw QuorlError("That subtask belongs to another story.");
    }
    session.require<Surface>(surfaceID);
    const auto latest = latestShow(session, storyID, subtaskID);
    if (latest && !latest->verdict)
        throw QuorlError("This part of '" + item.title + "' is already waiting for a verdict.");
    std::optional<std::string> kept = address;
    if (kept && trimmedOfWhitespaceAndLineBreaks(*kept).empty())
        kept.reset();
    const Show show = session.insertRow(
        Show(storyID, subtaskID, surfaceID, conversationID, commit, whatToCheck, kept, session.now()));
    insertOptions(session, options, OptionAboutKind::show, show.id);
    recordOnPart(session, show, EventKind::showRecorded, conversationID, oneLine(whatToCheck));
    Input input = openInputRow(session, Input(inputKindFor(item, subtask), show.id, surfaceID, holdsUp, session.now(),
                                              Party::conversation(conversationID), minutes, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    return {show, std::move(input)};
}

} // namespace

RecordedShow recordShow(StoreSession &session, const QUuid &storyID, const std::optional<QUuid> &subtaskID,
                        const QUuid &surfaceID, const QUuid &conversationID, const std::string &commit,
                        const std::string &whatToCheck, const std::optional<std::string> &address,
                        const std::vector<OptionDraft> &options, std::optional<std::int64_t> minutes,
                        const std::optional<QUuid> &holdsUp)
{
    return session.transaction([&] {
        return recordShowRow(session, storyID, subtaskID, surfaceID, conversationID, commit, whatToCheck, address,
                             options, minutes, holdsUp);
    });
}

Show recordInstall(StoreSession &session, const QUuid &showID, InstallResult result)
{
    return session.transaction([&] {
        Show show = session.require<Show>(showID);
        show.install = result;
        show.installAt = session.now();
        return session.updateRow(show);
    });
}

Show judgeRow(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note)
{
    Show show = requireUnjudged(session, showID);
    const auto open = inputsAbout(session, showID, true);
    if (open.empty())
        throw QuorlError("This show has no open input.");
    return giveVerdict(session, std::move(show), open.front().id, verdict, note);
}

Show judgeInputRow(StoreSession &session, const Input &input, ShowVerdict verdict,
                   const std::optional<std::string> &note)
{
    Show show = requireUnjudged(session, input.aboutID);
    return giveVerdict(session, std::move(show), input.id, verdict, note);
}

Show judge(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note)
{
    return session.transaction([&] { return judgeRow(session, showID, verdict, note); });
}

Show approve(StoreSession &session, const QUuid &showID, const std::optional<std::string> &note)
{
    return judge(session, showID, ShowVerdict::approved, note);
}

Show sendBackShow(StoreSession &session, const QUuid &showID, const std::string &note)
{
    return judge(session, showID, ShowVerdict::sentBack, note);
}

RecordedShow reopenSignoff(StoreSession &session, const QUuid &showID, const std::string &whatChanged,
                           const std::string &why, const std::string &commit, const QUuid &by,
                           std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        Show show = session.require<Show>(showID);
        if (!show.verdict || !signsOff(*show.verdict))
            throw QuorlError("Only a signed-off show can be reopened.");
        const auto latest = latestShow(session, show.storyID, show.subtaskID);
        if (!latest || latest->id != show.id)
            throw QuorlError("A later show has superseded this one.");
        Check::notBlank(whatChanged, "What changed");
        Check::notBlank(why, "Why it needs another look");
        voidIfLive(session, signedOffStage(show), show.storyID);
        show.reopenedAt = session.now();
        session.updateRow(show);
        recordEvent(session, EventKind::stageReopened, EventSubjectKind::story, show.storyID, by, oneLine(why), commit);
        return recordShowRow(session, show.storyID, show.subtaskID, show.surfaceID, by, commit, whatChanged,
                             show.address, {}, minutes, std::nullopt);
    });
}

} // namespace quorl
