#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The project setup tools: a scope and the surfaces it is shown on, a
// surface, and a housekeeping finding recorded or marked done.
QCoro::Task<JSONValue> setScope(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                ToolArguments arguments);
QCoro::Task<JSONValue> setSurface(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);
QCoro::Task<JSONValue> finding(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                               ToolArguments arguments);
QCoro::Task<JSONValue> findingDone(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments);

} // namespace quorl
