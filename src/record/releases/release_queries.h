#pragma once

#include "core/time/date.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_version.h"
#include "record/types/input.h"

#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorl {

class StoreSession;

// Read queries over releases and the deployments they run. They write
// nothing; a release id that names no live release fails as `require`
// does where the query reads the release itself.

// The live deployments in the order releases run them.
std::vector<Deployment> deployments(StoreSession &session);
// The live deployments that the release still links to, in deployment
// order rather than link order.
std::vector<Deployment> deploymentsOfRelease(StoreSession &session, const QUuid &releaseID);

std::vector<ReleaseEpic> epicsOfRelease(StoreSession &session, const QUuid &releaseID);
// The live release whose link to the epic is the oldest live one.
std::optional<Release> releaseHolding(StoreSession &session, const QUuid &epicID);
// When the epic went out with a release: its newest "released" event.
std::optional<Date> epicReleased(StoreSession &session, const QUuid &epicID);
// Gate green and not yet released.
bool isReady(StoreSession &session, const QUuid &epicID);
// What epicReleased gives for every epic that went out, in one statement:
// the queue and the board ask it of every epic on each tick and load.
std::map<QUuid, Date> epicReleaseTimes(StoreSession &session);
// The epics isReady holds for, in two statements.
std::set<QUuid> readyEpics(StoreSession &session);
// The same with the release times already read (epicReleaseTimes).
std::set<QUuid> readyEpics(StoreSession &session, const std::map<QUuid, Date> &released);

// Every live release, released ones too, by creation.
std::vector<Release> releases(StoreSession &session);
// The live releases not yet out: started ones by start time, then the
// planned ones by creation.
std::vector<Release> releasesInOrder(StoreSession &session);
// The planned releases of the working order, which may still take epics.
std::vector<Release> releasesTakingEpics(StoreSession &session);

// The version the release will carry after `after` (the newest tag, if
// any): its own version once branched, else the highest version met so
// far in the working order bumped by its kind.
ReleaseVersion plannedVersion(StoreSession &session, const QUuid &releaseID,
                              const std::optional<ReleaseVersion> &after);
// The same for every live release at once, by its id, reading the working
// order once rather than once for each release.
std::map<QUuid, ReleaseVersion> plannedVersions(StoreSession &session, const std::optional<ReleaseVersion> &after);

// The oldest open answer input about a question that the release's agent
// asked; none without an agent.
std::optional<Input> personQuestion(StoreSession &session, const QUuid &releaseID);

} // namespace quorl
