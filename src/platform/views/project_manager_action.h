#pragma once

#include "record/setup/setup_part.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace quorl {

// The way to ask the project manager that a host (the workspace window, or
// a window's project-manager host) gives every view inside it. The default
// asks nothing and offers no setup stage.
struct ProjectManagerAction {
    std::function<void(const std::optional<std::string> &request)> run = [](const std::optional<std::string> &) {};
    // Absent where the host offers no setup work.
    std::function<void(const std::optional<SetupPart> &part)> stage;
};

// Makes `host` the project-manager host of every view inside it.
void setProjectManagerAction(QWidget *host, ProjectManagerAction action);
// The action of the nearest host up the view's parent chain, or the default.
ProjectManagerAction askProjectManager(const QWidget *view);

} // namespace quorl
