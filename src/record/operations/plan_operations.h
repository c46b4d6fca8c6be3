#pragma once

#include "record/types/epic.h"
#include "record/types/input.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace quorl {

class StoreSession;

// The road from a written plan to a running build.

// The planner sends the plan: opens the person's green-light input, or
// returns the one open already; nothing once the plan is signed off.
std::optional<Input> submitPlan(StoreSession &session, const QUuid &epicID, const QUuid &by,
                                std::optional<std::int64_t> minutes);
Epic signOffEpic(StoreSession &session, const QUuid &epicID);
// Inside the caller's transaction: answers the waiting green-light input.
Epic signOffPlanRow(StoreSession &session, const QUuid &epicID);
Epic startBuild(StoreSession &session, const QUuid &epicID);
// Inside the caller's transaction: stamps the build start, queues the epic
// last, and completes its proposal stage and its stories' draft stages.
Epic startBuildRow(StoreSession &session, const QUuid &epicID);
Epic signOffAndStartBuild(StoreSession &session, const QUuid &epicID);

} // namespace quorl
