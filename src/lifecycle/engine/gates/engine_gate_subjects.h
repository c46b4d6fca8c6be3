#pragma once

#include "lifecycle/engine/gates/gate_subject.h"
#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class LifecycleEngine;

// Which gate of which subject the caller may start or stop.
QCoro::Task<GateSubject> gateSubject(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments);
// The folder of the caller's working copy.
QCoro::Task<std::filesystem::path> checkout(std::shared_ptr<LifecycleEngine> engine,
                                            std::optional<LifecycleCaller> caller, std::optional<QUuid> story);
// The full id of the commit the agent named, verified in the checkout, or
// in the project folder when there is none.
QCoro::Task<std::string> resolveCommit(std::shared_ptr<LifecycleEngine> engine, std::string text,
                                       std::optional<std::filesystem::path> checkout);

} // namespace quorl
