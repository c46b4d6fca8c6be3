#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The planner's tool that shapes the item under discussion, whatever its
// resolution.
QCoro::Task<JSONValue> writeItem(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments);

} // namespace quorl
