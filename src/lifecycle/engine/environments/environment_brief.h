#pragma once

#include "workspace/workspace_process.h"

#include <optional>
#include <string>

namespace quorl {

struct Environment;

// The facts a developer is told of its new environment, four or five
// lines; `base` is the branch its branch came from and merges into.
std::string environmentBrief(const Environment &environment, const std::optional<WorkspaceProcess::Run> &setup,
                             const std::string &base);

} // namespace quorl
