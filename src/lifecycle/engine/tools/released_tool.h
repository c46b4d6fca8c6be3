#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The release agent's tool that finishes its release once its branch holds
// every epic and nothing uncommitted: the main branch moves to it, the
// version is tagged, and the release's environments and branches are closed.
QCoro::Task<JSONValue> releasedCall(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments);

} // namespace quorl
