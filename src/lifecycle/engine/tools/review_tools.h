#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The review and report card tools: the pattern checker's review of a story
// told to its developer, and the retro's report card of an epic written.
QCoro::Task<JSONValue> reportReview(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments);
QCoro::Task<JSONValue> writeReportCard(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments);

} // namespace quorl
