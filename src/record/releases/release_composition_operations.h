#pragma once

#include "record/releases/release.h"

#include <QUuid>

#include <cstdint>
#include <vector>

namespace quorl {

class StoreSession;

// What a release holds: its epics in merge order, its kind, its deploy rule
// and the deployments it runs. All of it is open only while the release is
// planned; a started or released one refuses every change here. Each
// operation is one transaction.

// A planned release that deploys on the person's word, runs every live
// deployment and takes the epics in the order given; one refused epic
// undoes the whole creation.
Release createRelease(StoreSession &session, ReleaseKind kind, const std::vector<QUuid> &epicIDs);
// Takes a ready epic that no release holds as the release's last.
void addEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID);
void removeEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID);
// Puts the epic at the 1-based place, clamped to the list.
void moveEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID, std::int64_t position);

Release setKind(StoreSession &session, ReleaseKind kind, const QUuid &releaseID);
Release setDeploys(StoreSession &session, ReleaseDeploys deploys, const QUuid &releaseID);
// The release runs exactly these live deployments from now on.
void setDeployments(StoreSession &session, const std::vector<QUuid> &deploymentIDs, const QUuid &releaseID);
// Soft-deletes a planned release with its links, leaving its epics free.
void deleteRelease(StoreSession &session, const QUuid &releaseID);

} // namespace quorl
