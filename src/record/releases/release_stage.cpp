#include "record/releases/release_stage.h"

#include "record/database/live_select.h"
#include "record/releases/release.h"
#include "record/store_session.h"

namespace quorl {

std::optional<GateRun> releaseGateRun(StoreSession &session, const QUuid &releaseID)
{
    const Release release = session.require<Release>(releaseID);
    if (!release.startedAt)
        return std::nullopt;
    // Timestamps have one fixed-width text form, so comparing the stored
    // text compares the instants.
    const auto runs = selectLive<GateRun>(session, "kind = 'release' AND subject_id = ? AND started_at >= ?",
                                          "started_at DESC, created_at DESC, rowid DESC",
                                          {sqlUUID(releaseID), sqlDate(*release.startedAt)}, 1);
    if (runs.empty())
        return std::nullopt;
    return runs.front();
}

ReleaseStage releaseStage(StoreSession &session, const QUuid &releaseID)
{
    const Release release = session.require<Release>(releaseID);
    if (release.isReleased())
        return ReleaseStage::released;
    if (!release.isStarted())
        return ReleaseStage::planned;
    const std::optional<GateRun> run = releaseGateRun(session, releaseID);
    if (!run)
        return ReleaseStage::build;
    return run->result == GateResult::green ? ReleaseStage::deploy : ReleaseStage::tests;
}

} // namespace quorl
