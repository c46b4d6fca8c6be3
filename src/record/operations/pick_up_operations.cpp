#include "record/operations/pick_up_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/operations/event_recording.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"

namespace quorl {

Epic pickUpEpic(StoreSession &session, const QUuid &epicID, const std::optional<QUuid> &environmentID,
                const std::optional<QUuid> &coordinatorID)
{
    return session.transaction([&] {
        Epic epic = session.require<Epic>(epicID);
        if (!epic.buildStartedAt)
            throw QuorlError("'" + epic.title + "'s build has not started.");
        if (epic.pickedUpAt)
            throw QuorlError("'" + epic.title + "' is already picked up.");
        epic.pickedUpAt = session.now();
        if (environmentID)
            epic.environmentID = environmentID;
        if (coordinatorID)
            epic.coordinatorConversationID = coordinatorID;
        Epic stored = session.updateRow(epic);
        completeRow(session, Stage::epic(EpicStage::queued), epicID, Party::quorl());
        recordEvent(session, EventKind::pickedUp, EventSubjectKind::epic, epicID, stored.coordinatorConversationID);
        return stored;
    });
}

Item pickUpStory(StoreSession &session, const QUuid &storyID, const QUuid &environmentID, const QUuid &developerID)
{
    return session.transaction([&] {
        Item story = session.require<Item>(storyID);
        if (!story.isStory())
            throw QuorlError("'" + story.title + "' is not a story.");
        // Two pick-ups that overlap must not both become the developer.
        if (story.developerConversationID)
            throw QuorlError("\u2018" + story.title + "\u2019 is already picked up.");
        story.environmentID = environmentID;
        story.developerConversationID = developerID;
        Item stored = session.updateRow(story);
        recordEvent(session, EventKind::pickedUp, EventSubjectKind::story, storyID, developerID);
        return stored;
    });
}

Event writeReportCard(StoreSession &session, const QUuid &epicID, const std::string &text, const QUuid &by)
{
    return session.transaction([&] {
        Epic epic = session.require<Epic>(epicID);
        Check::notBlank(text, "A report card");
        epic.reportCard = text;
        session.updateRow(epic);
        completeRow(session, Stage::epic(EpicStage::retro), epicID, Party::conversation(by));
        return recordEvent(session, EventKind::reportCard, EventSubjectKind::epic, epicID, by);
    });
}

Epic closeRetro(StoreSession &session, const QUuid &epicID, bool closed)
{
    return session.transaction([&] {
        Epic epic = session.require<Epic>(epicID);
        if (!closed)
            epic.retroClosedAt.reset();
        else if (!epic.reportCard)
            throw QuorlError("\u2018" + epic.title + "\u2019 has no report card to tick off yet.");
        else if (!epic.retroClosedAt)
            epic.retroClosedAt = session.now();
        return session.updateRow(epic);
    });
}

} // namespace quorl
