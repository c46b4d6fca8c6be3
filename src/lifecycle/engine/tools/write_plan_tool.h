#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The planner's tools that write an epic's whole plan as a draft and send
// what it wrote up to the person.
QCoro::Task<JSONValue> writePlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments);
QCoro::Task<JSONValue> submitPlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);

} // namespace quorl
