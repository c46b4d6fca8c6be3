#pragma once

#include "record/types/event.h"
#include "record/types/party.h"
#include "record/queries/stage_completion.h"

#include <QUuid>

#include <string>

namespace quorl {

class StoreSession;

// A story's way from its subtasks to its merge, each in one transaction.

// The developer declares the build done, once the person signed off every
// subtask.
StageCompletion completeBuild(StoreSession &session, const QUuid &storyID, const QUuid &by);
StageCompletion completeReview(StoreSession &session, const QUuid &storyID, const QUuid &by);
// The pattern checker's findings on a story; they complete no stage.
Event reportReview(StoreSession &session, const QUuid &storyID, const std::string &findings, const QUuid &by);
// The story's branch was merged at `commit`.
StageCompletion merge(StoreSession &session, const QUuid &storyID, const std::string &commit, const Party &by);

} // namespace quorl
