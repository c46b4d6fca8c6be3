#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class LifecycleEngine;

// The coordinator's tools that change a running plan and report on its
// freshness.
QCoro::Task<JSONValue> rePlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments);
QCoro::Task<JSONValue> freshnessCheck(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);

// Lines added and removed between two texts, counted as multisets of their
// non-empty lines, so a line that only moves counts for nothing.
std::pair<std::int64_t, std::int64_t> lineChanges(const std::string &before, const std::string &after);

// What re_plan says of started stories it left outside the plan.
std::string leftRunningNote(const std::vector<std::string> &titles);

} // namespace quorl
