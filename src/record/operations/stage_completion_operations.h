#pragma once

#include "record/types/party.h"
#include "record/types/stage.h"
#include "record/queries/stage_completion.h"

#include <QUuid>

#include <optional>

namespace quorl {

class StoreSession;

// The live (not voided, not deleted) completion of one stage of a subject.
std::optional<StageCompletion> liveCompletion(StoreSession &session, const Stage &stage, const QUuid &subjectID);

// Completes a stage inside the caller's transaction, with its
// stage_completed event. The only place where the store inserts stage
// completions. Refuses a story stage of an item that is not a story and a
// stage that already has a live completion.
StageCompletion completeRow(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by);

// completeRow in a transaction of its own.
StageCompletion complete(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by);

// As completeRow, but doing nothing when the stage is complete already.
void completeIfNeeded(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by);

// Completes a drafted story's subtasks stage, by the application, once the
// latest show of every subtask signs off (at once without subtasks).
void settleSubtasks(StoreSession &session, const QUuid &storyID);
// Voids a completion inside the caller's transaction; the row stays as
// history and completing the stage again inserts a new one.
void voidRow(StoreSession &session, StageCompletion completion);
// Voids the stage's live completion when there is one; true when it did.
bool voidIfLive(StoreSession &session, const Stage &stage, const QUuid &subjectID);

// Voids a story's subtasks completion, in a transaction of its own, when a
// subtask's latest show no longer signs off. No event: rewriting the
// subtasks is what moved the story back. True when it voided.
bool unsettleSubtasks(StoreSession &session, const QUuid &storyID);

// The first stage of a story or an epic without a live completion; none
// once every stage is complete. A release's stage is not taken from its
// completions but from its start and its release gate runs, so a release
// subject is refused here.
std::optional<Stage> currentStage(StoreSession &session, const StageSubject &subject);

} // namespace quorl
