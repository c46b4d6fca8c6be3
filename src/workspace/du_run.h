#pragma once

#include "core/processes/cancellation_token.h"
#include "workspace/workspace_process.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace quorl {

struct DuOutput {
    WorkspaceProcess::Run run;
    // The whole log, invalid UTF-8 replaced.
    std::string text;
};

// Runs "/usr/bin/du" with the arguments in "/", with only a fixed search
// path and the C locale (so its numbers and messages read the same
// everywhere), a grace of 2 s and a stall period of 900 s. The log lives in
// the temporary folder and is deleted however the run ends. Throws
// CancellationError when the run was cancelled, and the runner's errors.
QCoro::Task<DuOutput> runDu(std::vector<std::string> arguments, double timeout, CancellationToken cancel);

} // namespace quorl
