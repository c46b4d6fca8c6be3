#include "app/workspace_child_processes.h"

#include "workspace/workspace_process.h"

namespace quorl {

void WorkspaceChildProcesses::stopAll(std::chrono::milliseconds grace)
{
    WorkspaceProcess::stopAll(std::chrono::duration<double>(grace).count());
}

} // namespace quorl
