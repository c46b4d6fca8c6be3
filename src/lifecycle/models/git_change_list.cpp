#include "lifecycle/models/git_change_list.h"

#include <algorithm>

namespace quorl {

GitChangeList GitChangeList::make(Source source)
{
    GitChangeList list{std::move(source), {}, {}};
    const WorkspaceGit::Snapshot &shown = *list.source.snapshot;
    const std::set<std::string> &chosen = *list.source.selected;
    std::vector<Group> categories(shown.categories.size());
    Group others{"Other changes", {}, false};
    for (std::size_t index = 0; index < shown.changes.size(); ++index) {
        bool held = false;
        for (std::size_t category = 0; category < shown.categories.size(); ++category)
            if (shown.categories[category].holds(shown.changes[index].path)) {
                categories[category].changes.push_back(index);
                held = true;
            }
        if (!held)
            others.changes.push_back(index);
    }
    for (std::size_t category = 0; category < shown.categories.size(); ++category)
        categories[category].title = shown.categories[category].title;
    categories.push_back(std::move(others));

    if (!shown.ignored.empty())
        list.rows.push_back({Row::Kind::ignored});
    if (shown.changes.empty())
        list.rows.push_back({Row::Kind::clean});
    for (Group &group : categories) {
        if (group.changes.empty())
            continue;
        // A group of more files than are chosen is not wholly chosen; the
        // lookups of a hundred thousand paths are spared.
        group.chosen = !chosen.empty() && group.changes.size() <= chosen.size()
                       && std::all_of(group.changes.begin(), group.changes.end(), [&](std::size_t index) {
                              return chosen.contains(shown.changes[index].path);
                          });
        const std::size_t at = list.groups.size();
        list.rows.push_back({Row::Kind::group, at});
        for (std::size_t index : group.changes)
            list.rows.push_back({Row::Kind::change, at, index});
        list.groups.push_back(std::move(group));
    }
    return list;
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
