#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The gate tools: the tests a gate runs changed, and a gate run started or
// cancelled.
QCoro::Task<JSONValue> changeTests(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments);
QCoro::Task<JSONValue> runGate(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                               ToolArguments arguments);
QCoro::Task<JSONValue> cancelGateTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);

} // namespace quorl
