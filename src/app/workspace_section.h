#pragma once

#include <optional>
#include <string_view>

namespace quorl {

// The section a workspace window shows.
enum class WorkspaceSection {
    home,
    planning,
    stories,
    epics,
    releases,
    tests,
    surfaces,
    patterns,
    principles,
    coverage,
    search,
    conversations,
    git,
    processes,
};

std::string_view rawValue(WorkspaceSection section);
std::optional<WorkspaceSection> workspaceSectionFromRawValue(std::string_view text);

} // namespace quorl
