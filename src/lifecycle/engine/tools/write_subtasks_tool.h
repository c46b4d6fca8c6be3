#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The developer's tool that keeps a picked-up story's whole subtask list;
// shown subtasks leave it only when set aside.
QCoro::Task<JSONValue> writeSubtasksTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments);

} // namespace quorl
