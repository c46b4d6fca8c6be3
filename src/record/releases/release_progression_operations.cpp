#include "record/releases/release_progression_operations.h"

#include "core/quorl_error.h"
#include "record/types/epic.h"
#include "record/operations/event_recording.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/quoted_name.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"

namespace quorl {

Release startRelease(StoreSession &session, const QUuid &releaseID, const Party &by)
{
    return session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        if (release.isStarted())
            throw QuorlError("This release has already started.");
        if (epicsOfRelease(session, releaseID).empty())
            throw QuorlError("A release needs an epic before it starts.");
        release.startedAt = session.now();
        const Release stored = session.updateRow(release);
        completeIfNeeded(session, Stage::release(ReleaseStage::planned), releaseID, by);
        recordEvent(session, EventKind::releaseStarted, EventSubjectKind::release, releaseID, by.conversationID());
        return stored;
    });
}

Release beginRelease(StoreSession &session, const QUuid &releaseID, const ReleaseVersion &version,
                     const std::string &baseCommit, const QUuid &environmentID)
{
    return session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        if (!release.isStarted() || release.isUnderWay() || release.isReleased())
            throw QuorlError("Only a started release not yet branched is branched.");
        for (const ReleaseEpic &link : epicsOfRelease(session, releaseID)) {
            const Epic epic = session.require<Epic>(link.epicID);
            if (!isReady(session, epic.id))
                throw QuorlError(quotedName(epic.title) + " is not ready, so the release cannot be branched yet.");
        }
        release.version = version.description();
        release.baseCommit = baseCommit;
        release.environmentID = environmentID;
        return session.updateRow(release);
    });
}

Release stopRelease(StoreSession &session, const QUuid &releaseID, const std::string &why, const Party &by)
{
    return session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        if (release.isReleased())
            throw QuorlError("This release is out.");
        if (!release.isStarted())
            throw QuorlError("This release has not started.");
        if (std::optional<StageCompletion> planned
            = liveCompletion(session, Stage::release(ReleaseStage::planned), releaseID)) {
            planned->voidedAt = session.now();
            session.updateRow(*planned);
        }
        release.startedAt.reset();
        release.version.reset();
        release.baseCommit.reset();
        const Release stored = session.updateRow(release);
        recordEvent(session, EventKind::releaseStopped, EventSubjectKind::release, releaseID, by.conversationID(),
                    oneLine(why));
        return stored;
    });
}

void released(StoreSession &session, const QUuid &releaseID, const std::string &commit)
{
    session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        if (release.isReleased())
            throw QuorlError("This release is already out.");
        if (!release.isUnderWay())
            throw QuorlError("This release is not under way.");
        const std::string version = *release.version;
        release.releasedAt = session.now();
        release.releasedCommit = commit;
        session.updateRow(release);
        completeIfNeeded(session, Stage::release(ReleaseStage::released), releaseID, Party::quorl());
        recordEvent(session, EventKind::released, EventSubjectKind::release, releaseID, std::nullopt, "v" + version,
                    commit);
        for (const ReleaseEpic &link : epicsOfRelease(session, releaseID))
            recordEvent(session, EventKind::released, EventSubjectKind::epic, link.epicID, std::nullopt,
                        "in v" + version, commit);
    });
}

void releaseEnvironmentClosed(StoreSession &session, const QUuid &releaseID)
{
    session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        release.environmentID.reset();
        session.updateRow(release);
    });
}

void setReleaseAgent(StoreSession &session, const QUuid &releaseID, const QUuid &conversationID)
{
    session.transaction([&] {
        Release release = session.require<Release>(releaseID);
        release.agentConversationID = conversationID;
        session.updateRow(release);
    });
}

} // namespace quorl
