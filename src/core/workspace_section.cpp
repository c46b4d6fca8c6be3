#include "core/workspace_section.h"

#include "core/json/decoding_error.h"

#include <utility>

namespace quorl {
namespace {

struct SectionRow {
    WorkspaceSection section;
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
};

using S = WorkspaceSection;

constexpr std::array<SectionRow, 14> rows{{
    {S::home, "home", "Home", "house"},
    {S::planning, "planning", "Planning", "lightbulb"},
    {S::stories, "stories", "Stories", "list.number"},
    {S::epics, "epics", "Epics", "paperplane"},
    {S::releases, "releases", "Releases", "shippingbox"},
    {S::tests, "tests", "Tests", "checkmark.shield"},
    {S::surfaces, "surfaces", "Surfaces", "macbook.and.iphone"},
    {S::patterns, "patterns", "Patterns", "doc.text.magnifyingglass"},
    {S::principles, "principles", "Principles", "book"},
    {S::coverage, "coverage", "Coverage", "square.grid.3x3"},
    {S::search, "search", "Search", "magnifyingglass"},
    {S::conversations, "conversations", "Conversations", "bubble.left"},
    {S::git, "git", "Git", "arrow.triangle.branch"},
    // The services page kept the name it had when it ran processes only.
    {S::processes, "processes", "Services", "server.rack"},
}};

constexpr std::array<S, 14> all{S::home,     S::planning,   S::stories,  S::epics,  S::releases,
                                S::tests,    S::surfaces,   S::patterns, S::principles,
                                S::coverage, S::search,     S::conversations, S::git,
                                S::processes};

constexpr std::array<S, 9> tabbed{S::home,  S::planning, S::stories,  S::epics,     S::releases,
                                  S::tests, S::surfaces, S::patterns, S::principles};

const std::array<std::span<const S>, 4> tabGroups{
    std::span<const S>(tabbed.data(), 1), std::span<const S>(tabbed.data() + 1, 4),
    std::span<const S>(tabbed.data() + 5, 2), std::span<const S>(tabbed.data() + 7, 2)};

constexpr std::array<std::pair<std::string_view, S>, 3> earlierNames{{
    {"tasks", S::stories},
    {"orchestration", S::home},
    {"projectSettings", S::home},
}};

const SectionRow &row(S section)
{
    return rows[std::size_t(section)];
}

} // namespace

std::span<const WorkspaceSection> allWorkspaceSections()
{
    return all;
}

std::string_view rawValue(WorkspaceSection section)
{
    return row(section).raw;
}

std::optional<WorkspaceSection> workspaceSectionFromRawValue(std::string_view text)
{
    for (const SectionRow &candidate : rows)
        if (candidate.raw == text)
            return candidate.section;
    return std::nullopt;
}

std::string_view title(WorkspaceSection section)
{
    return row(section).title;
}

std::string_view symbol(WorkspaceSection section)
{
    return row(section).symbol;
}

std::optional<WorkspaceSection> mode(WorkspaceSection section)
{
    if (section == S::coverage)
        return S::home;
    for (S candidate : tabbed)
        if (candidate == section)
            return section;
    return std::nullopt;
}

namespace WorkspaceSections {
std::span<const std::span<const WorkspaceSection>> groups()
{
    return tabGroups;
}

std::span<const WorkspaceSection> modes()
{
    return tabbed;
}
} // namespace WorkspaceSections

WorkspaceSection decodeWorkspaceSection(std::string_view text, const std::string &codingPath)
{
    if (const auto section = workspaceSectionFromRawValue(text))
        return *section;
    for (const auto &[name, section] : earlierNames)
        if (name == text)
            return section;
    throw DecodingError(DecodingError::Kind::dataCorrupted, codingPath,
                        "'" + std::string(text) + "' is not a workspace page.");
}

} // namespace quorl
