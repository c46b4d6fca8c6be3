#pragma once

#include "core/workspace_section.h"

#include <optional>
#include <string>

namespace quorl {

// Where a project's secondary window stands: the workspace section it
// belongs to (none for a place outside the workspace), the place's text, and
// the item shown inside it.
struct WindowPlace {
    std::optional<WorkspaceSection> section;
    std::string label;
    std::optional<std::string> item;

    // A section's place, labelled with the section's title.
    explicit WindowPlace(WorkspaceSection section, std::optional<std::string> item = std::nullopt);
    WindowPlace(std::optional<WorkspaceSection> section, std::string label, std::optional<std::string> item);

    // The title of a project's secondary window: the project name, the
    // label and the item when there is one, joined with " | ".
    std::string title(const std::string &project) const;

    bool operator==(const WindowPlace &) const = default;
};

} // namespace quorl
