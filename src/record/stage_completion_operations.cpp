#include "record/stage_completion_operations.h"

#include "core/quorl_error.h"
#include "record/epic.h"
#include "record/event_recording.h"
#include "record/item.h"
#include "record/live_select.h"
#include "record/proof_queries.h"
#include "record/release.h"
#include "record/store_session.h"
#include "record/work_queries.h"

#include <string>

namespace quorl {

namespace {

void requireSubject(StoreSession &session, const Stage &stage, const QUuid &subjectID)
{
    switch (stage.subjectKind()) {
    case StageSubjectKind::story: {
        const Item item = session.require<Item>(subjectID);
        if (item.resolution != Resolution::story)
            throw QuorlError("'" + item.title + "' is not a story.");
        return;
    }
    case StageSubjectKind::epic:
        session.require<Epic>(subjectID);
        return;
    case StageSubjectKind::release:
        session.require<Release>(subjectID);
        return;
    }
}

EventSubjectKind eventSubjectKind(StageSubjectKind kind)
{
    switch (kind) {
    case StageSubjectKind::story:
        return EventSubjectKind::story;
    case StageSubjectKind::epic:
        return EventSubjectKind::epic;
    case StageSubjectKind::release:
        break;
    }
    return EventSubjectKind::release;
}

bool signsOff(const std::optional<Show> &show)
{
    return show && (show->verdict == ShowVerdict::approved || show->verdict == ShowVerdict::directionRight);
}

} // namespace

std::optional<StageCompletion> liveCompletion(StoreSession &session, const Stage &stage, const QUuid &subjectID)
{
    return firstLive<StageCompletion>(
        session, "subject_kind = ? AND subject_id = ? AND stage = ? AND voided_at IS NULL", "created_at, id",
        {sql(stage.subjectKind()), sqlUUID(subjectID), SQLValue(std::string(stage.rawValue()))});
}

StageCompletion completeRow(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by)
{
    requireSubject(session, stage, subjectID);
    if (liveCompletion(session, stage, subjectID))
        throw QuorlError(stage.title() + " is already complete.");
    StageCompletion stored = session.insertRow(StageCompletion(stage, subjectID, session.now(), by, std::nullopt));
    recordEvent(session, EventKind::stageCompleted, eventSubjectKind(stage.subjectKind()), subjectID,
                by.conversationID(), std::string(stage.rawValue()));
    return stored;
}

void completeIfNeeded(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by)
{
    if (liveCompletion(session, stage, subjectID))
        return;
    completeRow(session, stage, subjectID, by);
}

void settleSubtasks(StoreSession &session, const QUuid &storyID)
{
    if (liveCompletion(session, Stage::story(StoryStage::subtasks), storyID))
        return;
    if (!liveCompletion(session, Stage::story(StoryStage::draft), storyID))
        return;
    for (const Subtask &subtask : subtasksOfStory(session, storyID)) {
        if (!signsOff(latestShow(session, storyID, subtask.id)))
            return;
    }
    completeRow(session, Stage::story(StoryStage::subtasks), storyID, Party::quorl());
}

} // namespace quorl
