#pragma once

#include "app/lifecycle_hooks.h"

namespace quorl {

// The workspace's command runner as the registry quitting stops: every
// command WorkspaceProcess still runs, setup stacks and gate tests alike.
class WorkspaceChildProcesses final : public ChildProcessRegistry {
public:
    void stopAll(std::chrono::milliseconds grace) override;
};

} // namespace quorl
