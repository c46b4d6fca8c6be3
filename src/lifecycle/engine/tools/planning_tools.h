#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The planner's record tools: work deferred to an item of its own, a
// finding on the item, the outcome proposed for sign-off, and a prototype
// built while planning.
QCoro::Task<JSONValue> deferToItem(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments);
QCoro::Task<JSONValue> recordFinding(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments);
QCoro::Task<JSONValue> proposeOutcome(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);
QCoro::Task<JSONValue> recordPrototype(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments);

} // namespace quorl
