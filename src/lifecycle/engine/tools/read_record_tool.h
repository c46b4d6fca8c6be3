#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The tool that reads a record of the project as text, by its kind and its
// id, id prefix or name; every conversation may read every record.
QCoro::Task<JSONValue> readRecord(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments);

} // namespace quorl
