#include "lifecycle/models/git_change_list.h"

#include <algorithm>

namespace quorl {

GitChangeList GitChangeList::make(Source source)
{
    GitChangeList list;
    list.source = std::move(source);
    const WorkspaceGit::Snapshot &shown = *list.source.snapshot;
    const WorkspaceGit::Grouping &grouping = *list.source.grouping;
    const std::set<std::string> &chosen = *list.source.selected;
    std::vector<Group> categories;
    for (std::size_t category = 0; category < shown.categories.size(); ++category)
        categories.push_back({shown.categories[category].title, grouping.categories[category], false});
    categories.push_back({"Other changes", grouping.others, false});

    if (!shown.ignored.empty())
        list.m_lines.push_back(Row::Kind::ignored);
    if (shown.changes.empty())
        list.m_lines.push_back(Row::Kind::clean);
    std::size_t start = 0;
    for (Group &group : categories) {
        if (group.changes.empty())
            continue;
        // A group of more files than are chosen is not wholly chosen; the
        // lookups of a hundred thousand paths are spared.
        group.chosen = !chosen.empty() && group.changes.size() <= chosen.size()
                       && std::all_of(group.changes.begin(), group.changes.end(), [&](std::size_t index) {
                              return chosen.contains(shown.changes[index].path);
                          });
        list.m_starts.push_back(start);
        start += 1 + group.changes.size();
        list.groups.push_back(std::move(group));
    }
    return list;
}

std::size_t GitChangeList::count() const
{
    if (groups.empty())
        return m_lines.size();
    return start(groups.size() - 1) + 1 + groups.back().changes.size();
}

GitChangeList::Row GitChangeList::row(std::size_t index) const
{
    if (index < m_lines.size())
        return {m_lines[index]};
    const std::size_t inGroups = index - m_lines.size();
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), inGroups);
    const auto group = std::size_t(after - m_starts.begin()) - 1;
    const std::size_t within = inGroups - m_starts[group];
    if (within == 0)
        return {Row::Kind::group, group};
    return {Row::Kind::change, group, groups[group].changes[within - 1]};
}

std::vector<std::string> GitChangeList::paths(const Group &group) const
{
    std::vector<std::string> paths;
    paths.reserve(group.changes.size());
    for (std::size_t index : group.changes)
        paths.push_back(source.snapshot->changes[index].path);
    return paths;
}

} // namespace quorl
