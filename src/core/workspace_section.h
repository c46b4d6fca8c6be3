#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorl {

// The section a workspace window shows. The declaration order is the order
// every list of all sections keeps.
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

std::span<const WorkspaceSection> allWorkspaceSections();

// The stable text a section is stored and identified by.
std::string_view rawValue(WorkspaceSection section);
// Exact raw values only; the earlier names are read by decodeWorkspaceSection.
std::optional<WorkspaceSection> workspaceSectionFromRawValue(std::string_view text);

std::string_view title(WorkspaceSection section);
// The name of the section's symbol in the symbol table.
std::string_view symbol(WorkspaceSection section);

// The tab under which the section is highlighted: coverage shows under Home,
// a tabbed section under itself, the rest under none.
std::optional<WorkspaceSection> mode(WorkspaceSection section);

namespace WorkspaceSections {
// The sections with a tab of their own, as the tab strip groups them.
std::span<const std::span<const WorkspaceSection>> groups();
// The groups in one list: the nine tabbed sections.
std::span<const WorkspaceSection> modes();
} // namespace WorkspaceSections

// A stored section name: a raw value, else one of the names earlier versions
// wrote. Anything else throws a data-corrupted DecodingError saying
// "'<text>' is not a workspace page." at `codingPath`.
WorkspaceSection decodeWorkspaceSection(std::string_view text, const std::string &codingPath = {});

} // namespace quorl
