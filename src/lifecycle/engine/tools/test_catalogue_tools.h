#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class LifecycleEngine;

// The test catalogue tools: a test proposed, approved or retired.
QCoro::Task<JSONValue> proposeTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments);
QCoro::Task<JSONValue> approveTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments);
QCoro::Task<JSONValue> retireTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);

// The folder a proposed test runs in, relative to the project root; none for
// the root. Refuses one that leads outside the caller's checkout.
std::optional<std::string> testDirectory(const LifecycleEngine &engine, const std::optional<std::string> &cwd,
                                         const LifecycleCaller &caller);

} // namespace quorl
