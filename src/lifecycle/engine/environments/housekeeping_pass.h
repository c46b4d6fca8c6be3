#pragma once

#include "lifecycle/engine/engine_task.h"
#include "record/setup/finding.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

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

} // namespace quorl
