#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The planner's tool that writes a one-story outcome onto Stories,
// unallocated, and revises that story until the item is sent.
QCoro::Task<JSONValue> writeStory(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);

} // namespace quorl
