#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The project settings and setup tools: the project's settings written, and
// a part of its setup resolved or recorded as none; each answers with the
// parts still to set up.
QCoro::Task<JSONValue> setProjectSettings(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                          ToolArguments arguments);
QCoro::Task<JSONValue> resolveSetup(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments);

} // namespace quorl
