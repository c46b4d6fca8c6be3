#pragma once

#include <filesystem>
#include <vector>

namespace quorl {

// Keeps the application's own files in a linked worktree out of git's
// sight there, so that `git add -A` never commits them and a merge never
// meets them as untracked files in its way. The shared info/exclude would
// hide them in the person's own checkout too, so the list goes into an
// excludes file of this worktree alone, named by its own configuration;
// that file starts with the person's global excludes, which it replaces
// there. `files` are paths inside the worktree. Blocks while git runs;
// throws the git runner's errors and the file system's.
void excludeInWorktree(const std::filesystem::path &worktree, const std::vector<std::filesystem::path> &files);

} // namespace quorl
