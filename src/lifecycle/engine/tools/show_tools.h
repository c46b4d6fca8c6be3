#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The show tools: a show of a story recorded for the person's verdict, and a
// signed-off show reopened.
QCoro::Task<JSONValue> recordShow(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);
QCoro::Task<JSONValue> reopenSignoff(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments);

} // namespace quorl
