#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class LifecycleEngine;

// The conversation tools: a note on a record, a question routed to an agent
// or the person, the answer to a routed question, and a message to another
// agent conversation.
QCoro::Task<JSONValue> note(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments);
QCoro::Task<JSONValue> ask(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments);
QCoro::Task<JSONValue> answerQuestion(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments);
QCoro::Task<JSONValue> messageAgent(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments);

} // namespace quorl
