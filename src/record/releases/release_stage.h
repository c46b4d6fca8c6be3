#pragma once

#include "record/types/gate_run.h"
#include "record/types/stage.h"

#include <QUuid>

#include <optional>

namespace quorl {

class StoreSession;

// A release keeps no stage of its own and its completions are not read:
// its stage follows from the release row and its release gate runs since
// its current start, so a stop and a new start leave earlier runs behind.

// The latest release gate run since the release's current start; none
// while the release is not started.
std::optional<GateRun> releaseGateRun(StoreSession &session, const QUuid &releaseID);

// Planned until started and released once out; in between build until a
// release gate runs, deploy after a green run, tests for any other.
ReleaseStage releaseStage(StoreSession &session, const QUuid &releaseID);

} // namespace quorl
