#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct OptionDraft;

// What a question needs: the options an agent offers, the coordinator of
// the caller's epic (a release agent names the epic of its release), and
// the caller's subject in a few words.
std::vector<OptionDraft> optionDrafts(const ToolArguments &arguments);
QCoro::Task<std::optional<QUuid>> coordinator(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller);
QCoro::Task<std::optional<QUuid>> releaseCoordinator(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                                     ToolArguments arguments);
QCoro::Task<std::optional<std::string>> subjectTitle(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller);

} // namespace quorl
