#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The completion tools: a story's Build or review marked complete, and an
// epic's retro started.
QCoro::Task<JSONValue> completeBuild(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments);
QCoro::Task<JSONValue> completeReview(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);
QCoro::Task<JSONValue> startRetroCall(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);

} // namespace quorl
