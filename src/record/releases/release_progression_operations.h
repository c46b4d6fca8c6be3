#pragma once

#include "record/types/party.h"
#include "record/releases/release.h"
#include "record/releases/release_version.h"

#include <QUuid>

#include <string>

namespace quorl {

class StoreSession;

// A release's life: planned, started, branched (under way), released; a
// stop takes a started or branched release back to planned with what it
// holds. Each operation is one transaction and writes its event with it.

// Starts a planned release that holds an epic, completing its planned
// stage by the party.
Release startRelease(StoreSession &session, const QUuid &releaseID, const Party &by);
// Gives a started release its version, base commit and environment once
// every epic it holds is ready. Writes no event.
Release beginRelease(StoreSession &session, const QUuid &releaseID, const ReleaseVersion &version,
                     const std::string &baseCommit, const QUuid &environmentID);
// Plans a started release again: voids its planned stage and forgets its
// start, version and base commit; its environment stays until closed.
Release stopRelease(StoreSession &session, const QUuid &releaseID, const std::string &why, const Party &by);
// Marks an under-way release out at the commit, with a "released" event on
// it and on each of its epics, which are released from then on.
void released(StoreSession &session, const QUuid &releaseID, const std::string &commit);
void releaseEnvironmentClosed(StoreSession &session, const QUuid &releaseID);
void setReleaseAgent(StoreSession &session, const QUuid &releaseID, const QUuid &conversationID);

} // namespace quorl
