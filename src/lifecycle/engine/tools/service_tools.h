#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The service tools: a service registered, unregistered (and stopped), or
// reported started. A service is a process an agent or the person started;
// the engine keeps its record and stops it.
QCoro::Task<JSONValue> registerService(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments);
QCoro::Task<JSONValue> unregisterService(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments);
QCoro::Task<JSONValue> serviceStarted(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);

} // namespace quorl
