#include "record/operations/stage_completion_operations.h"

#include "record/releases/release_stage.h"

#include "core/quorl_error.h"
#include "record/types/epic.h"
#include "record/operations/event_recording.h"
#include "record/types/item.h"
#include "record/database/live_select.h"
#include "record/queries/proof_queries.h"
#include "record/releases/release.h"
#include "record/store_session.h"
#include "record/queries/work_queries.h"

#include <string>

namespace quorl {

namespace {

void requireStageSubject(StoreSession &session, const Stage &stage, const QUuid &subjectID)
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

bool signedOff(const std::optional<Show> &show)
{
    return show && show->verdict && signsOff(*show->verdict);
}

bool everySubtaskSignedOff(StoreSession &session, const QUuid &storyID)
{
    for (const Subtask &subtask : subtasksOfStory(session, storyID)) {
        if (!signedOff(latestShow(session, storyID, subtask.id)))
            return false;
    }
    return true;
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
    requireStageSubject(session, stage, subjectID);
    if (liveCompletion(session, stage, subjectID))
        throw QuorlError(stage.title() + " is already complete.");
    StageCompletion stored = session.insertRow(StageCompletion(stage, subjectID, session.now(), by, std::nullopt));
    recordEvent(session, EventKind::stageCompleted, eventSubjectKind(stage.subjectKind()), subjectID,
                by.conversationID(), std::string(stage.rawValue()));
    return stored;
}

StageCompletion complete(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by)
{
    return session.transaction([&] { return completeRow(session, stage, subjectID, by); });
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
    if (everySubtaskSignedOff(session, storyID))
        completeRow(session, Stage::story(StoryStage::subtasks), storyID, Party::quorl());
}

bool unsettleSubtasks(StoreSession &session, const QUuid &storyID)
{
    return session.transaction([&] {
        std::optional<StageCompletion> live = liveCompletion(session, Stage::story(StoryStage::subtasks), storyID);
        if (!live || everySubtaskSignedOff(session, storyID))
            return false;
        voidRow(session, *live);
        return true;
    });
}

void voidRow(StoreSession &session, StageCompletion completion)
{
    completion.voidedAt = session.now();
    session.updateRow(completion);
}

bool voidIfLive(StoreSession &session, const Stage &stage, const QUuid &subjectID)
{
    std::optional<StageCompletion> live = liveCompletion(session, stage, subjectID);
    if (!live)
        return false;
    voidRow(session, *live);
    return true;
}

std::optional<Stage> currentStage(StoreSession &session, const StageSubject &subject)
{
    // A release's own completions are not consulted: its stage follows
    // from its start and its release gate runs.
    if (subject.kind() == StageSubjectKind::release) {
        const ReleaseStage stage = releaseStage(session, subject.id());
        if (stage == ReleaseStage::released)
            return std::nullopt;
        return Stage::release(stage);
    }
    return Stage::current(subject.kind(), completionsOf(session, subject, false));
}

} // namespace quorl
