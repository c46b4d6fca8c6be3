#pragma once

#include "lifecycle/engine/engine_task.h"
#include "record/setup/finding.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;

// One housekeeping pass in flight and, once it has ended, its outcome; every
// caller that asked for a pass meanwhile awaits the same one.
struct HousekeepingPass {
    std::shared_ptr<EngineTask> task;
    std::vector<Finding> added;
    std::exception_ptr failure;
};

// Why a finding names a check that failed: the pass went on without it.
inline const std::string failedCheckReason
    = "Housekeeping could not finish this check and went on with the next one.";

// The steps of a housekeeping pass, in its order, into the pass's findings
// (housekeeping.cpp); the engine's `housekeeping()` starts it.
QCoro::Task<void> housekeepingPass(std::shared_ptr<LifecycleEngine> engine, std::shared_ptr<HousekeepingPass> pass);
// Runs the step; when it fails, notes its sentence once with `why` and
// `where`, and answers false.
QCoro::Task<bool> triedOrNoted(std::shared_ptr<LifecycleEngine> engine, std::function<QCoro::Task<void>()> step,
                               std::string why, std::string where, std::vector<Finding> &added);

} // namespace quorl
