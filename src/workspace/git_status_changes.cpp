#include "workspace/git_status_changes.h"

#include "workspace/workspace_git_reads.h"

#include <set>

namespace quorl {

std::vector<WorkspaceGit::Change> gitStatusChanges(std::string_view output)
{
    const std::vector<std::string_view> parts = git_reads::splitAtNul(output);
    std::vector<WorkspaceGit::Change> changes;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (parts[index].size() < 4)
            continue;
        WorkspaceGit::Change change{std::string(parts[index].substr(3)), std::string(parts[index].substr(0, 2)), {}};
        if (change.code.find_first_of("RC") != std::string::npos && index + 1 < parts.size())
            change.oldPath = std::string(parts[++index]);
        changes.push_back(std::move(change));
    }
    // A file removed from the index but kept on disk is listed twice, as a
    // staged deletion and as an untracked file. It is one change, the
    // removal, which is what committing it takes: the file stays where it
    // is and is untracked from then on, listed so by the next status.
    std::set<std::string> removed;
    for (const WorkspaceGit::Change &change : changes)
        if (change.code == "D ")
            removed.insert(change.path);
    if (!removed.empty())
        std::erase_if(changes, [&removed](const WorkspaceGit::Change &change) {
            return change.code == "??" && removed.contains(change.path);
        });
    return changes;
}

} // namespace quorl
