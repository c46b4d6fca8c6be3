#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// The paths that `git status` shows in the worktree as someone's work:
// every change and every untracked file, except what Quorl itself put there
// when it made the worktree. Those are the project's ".env…" files it
// copied in, a CLAUDE.md that differs from the committed one (or from
// nothing) only inside its foundation block, and its own skills under
// .claude/skills; without that exception no worktree could ever close.
// Blocks while git runs; throws when the status cannot be read.
std::vector<std::string> uncommittedWork(const std::filesystem::path &worktree,
                                         const std::filesystem::path &project);

} // namespace quorl
