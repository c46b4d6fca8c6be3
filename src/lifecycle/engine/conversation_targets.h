#pragma once

#include "lifecycle/engine/lifecycle_caller.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class ProjectStore;
class ToolArguments;
struct Epic;
struct OptionDraft;

// Where the conversation tools find the conversation they speak to. Each
// reads the record afresh; only store failures are thrown.

// The epic the caller's work belongs to: the epic it is about, or the epic
// of its item or story. None for a conversation about nothing, about a
// release, about an item in no epic or about an item the record lacks.
QCoro::Task<std::optional<QUuid>> workEpic(std::shared_ptr<ProjectStore> store, LifecycleCaller caller);
// The epic's recorded coordinator conversation, open or not, else the
// newest open coordinator conversation about it.
QCoro::Task<std::optional<QUuid>> epicCoordinator(std::shared_ptr<ProjectStore> store, Epic epic);
// The newest project-manager conversation that is not closed.
QCoro::Task<std::optional<QUuid>> openProjectManager(std::shared_ptr<ProjectStore> store);

// An optional text argument trimmed of white space and line breaks; a
// blank one counts as absent.
std::optional<std::string> trimmedArgument(const ToolArguments &arguments, std::string_view key);
// How a question shows one option to the conversation it is routed to.
std::string optionLine(const OptionDraft &draft);

} // namespace quorl
