#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The project manager's release settings tools: the tests the release gate
// runs, and a deployment a release goes through written or removed.
QCoro::Task<JSONValue> setReleaseGate(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);
QCoro::Task<JSONValue> setDeploymentTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments);

} // namespace quorl
