#include "record/operations/build_review_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/types/item.h"
#include "record/vocabulary/one_line.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"

namespace quorl {

StageCompletion completeBuild(StoreSession &session, const QUuid &storyID, const QUuid &by)
{
    return session.transaction([&] {
        const Item story = session.require<Item>(storyID);
        if (!liveCompletion(session, Stage::story(StoryStage::subtasks), storyID))
            throw QuorlError("'" + story.title
                             + "' has a subtask the person has not approved; Build completes after its verdict.");
        return completeRow(session, Stage::story(StoryStage::build), storyID, Party::conversation(by));
    });
}

StageCompletion completeReview(StoreSession &session, const QUuid &storyID, const QUuid &by)
{
    return complete(session, Stage::story(StoryStage::review), storyID, Party::conversation(by));
}

Event reportReview(StoreSession &session, const QUuid &storyID, const std::string &findings, const QUuid &by)
{
    return session.transaction([&] {
        session.require<Item>(storyID);
        return recordEvent(session, EventKind::reviewReported, EventSubjectKind::story, storyID, by,
                           oneLine(findings));
    });
}

StageCompletion merge(StoreSession &session, const QUuid &storyID, const std::string &commit, const Party &by)
{
    return session.transaction([&] {
        StageCompletion merged = completeRow(session, Stage::story(StoryStage::merged), storyID, by);
        recordEvent(session, EventKind::merged, EventSubjectKind::story, storyID, by.conversationID(), std::nullopt,
                    commit);
        return merged;
    });
}

} // namespace quorl
