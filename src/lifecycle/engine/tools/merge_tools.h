#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The merge tools: a developer's story merged, and a story of the
// coordinator's epic dropped.
QCoro::Task<JSONValue> mergeTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments);
QCoro::Task<JSONValue> dropStory(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments);

} // namespace quorl
