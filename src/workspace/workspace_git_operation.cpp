#include "workspace/workspace_git.h"

#include <string_view>

namespace quorl {

bool WorkspaceGit::operationInProgress(const std::filesystem::path &checkout)
{
    for (const char *name : {"MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD", "rebase-merge", "rebase-apply"}) {
        // A path, kept as git wrote it: a linked worktree's state lies in its
        // repository's folder, whose name need not be UTF-8.
        std::string path =
            runKeepingBytes(checkout, {"rev-parse", "--git-path", name}, false, std::chrono::seconds(60)).output;
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        while (!path.empty() && (path.front() == '\n' || path.front() == '\r'))
            path.erase(path.begin());
        std::error_code error;
        if (std::filesystem::exists(checkout / path, error))
            return true;
    }
    return false;
}

} // namespace quorl
