#include "app/workspace_section.h"

#include <array>
#include <utility>

namespace quorl {
namespace {

constexpr std::array<std::pair<WorkspaceSection, std::string_view>, 14> sectionNames{{
    {WorkspaceSection::home, "home"},
    {WorkspaceSection::planning, "planning"},
    {WorkspaceSection::stories, "stories"},
    {WorkspaceSection::epics, "epics"},
    {WorkspaceSection::releases, "releases"},
    {WorkspaceSection::tests, "tests"},
    {WorkspaceSection::surfaces, "surfaces"},
    {WorkspaceSection::patterns, "patterns"},
    {WorkspaceSection::principles, "principles"},
    {WorkspaceSection::coverage, "coverage"},
    {WorkspaceSection::search, "search"},
    {WorkspaceSection::conversations, "conversations"},
    {WorkspaceSection::git, "git"},
    {WorkspaceSection::processes, "processes"},
}};

} // namespace

std::string_view rawValue(WorkspaceSection section)
{
    for (const auto &[candidate, name] : sectionNames)
        if (candidate == section)
            return name;
    return {};
}

std::optional<WorkspaceSection> workspaceSectionFromRawValue(std::string_view text)
{
    for (const auto &[section, name] : sectionNames)
        if (name == text)
            return section;
    return std::nullopt;
}

} // namespace quorl
