#pragma once

#include "record/party.h"
#include "record/stage.h"
#include "record/stage_completion.h"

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

// As completeRow, but doing nothing when the stage is complete already.
void completeIfNeeded(StoreSession &session, const Stage &stage, const QUuid &subjectID, const Party &by);

// Completes a drafted story's subtasks stage, by the application, once the
// latest show of every subtask signs off (at once without subtasks).
void settleSubtasks(StoreSession &session, const QUuid &storyID);

} // namespace quorl
