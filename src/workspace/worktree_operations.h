#pragma once

#include "workspace/workspace_git.h"
#include "workspace/workspace_worktrees.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The blocking steps of WorkspaceWorktrees' git operations, run on its
// executor. Each git command goes through WorkspaceGit::run with the
// project or checkout folder as its working folder.
namespace quorl::worktree_operations {

using Worktree = WorkspaceWorktrees::Worktree;
using AddedWorktree = WorkspaceWorktrees::AddedWorktree;
using MergeOutcome = WorkspaceWorktrees::MergeOutcome;

// Git's limits: plain queries and ref changes, and the commands that write
// a checkout (worktree add and remove, merge and its abort).
constexpr double quickCommand = 60;
constexpr double checkoutCommand = 600;

WorkspaceGit::Result git(const std::filesystem::path &folder, const std::vector<std::string> &arguments,
                         bool allowFailure, double timeout);
// One value read from git's output: trimmed of whitespace and line breaks.
std::string gitValue(const std::filesystem::path &folder, const std::vector<std::string> &arguments, double timeout);
std::string standardized(const std::filesystem::path &path);

void validateBranch(const std::filesystem::path &project, const std::string &branch);
bool branchExists(const std::filesystem::path &project, const std::string &branch);
// What git is given for a branch or commit the caller names: git reads a
// short name as refs/<name>, then as a tag, and only then as a branch, so
// where another ref of the branch's name stands in front of it the branch's
// full ref; else the name as it is, which keeps git's own wording of it in
// a merge's message. Call it with a validated name.
std::string branchBeforeOtherRefs(const std::filesystem::path &project, const std::string &name);
bool isMerged(const std::filesystem::path &project, const std::string &branch, const std::string &into);
void createBranch(const std::filesystem::path &project, const std::string &name, const std::string &from);
std::string head(const std::filesystem::path &checkout);
// origin/HEAD, else main, else master; not cached here.
std::string findDefaultBranch(const std::filesystem::path &project);

std::string branchName(const std::filesystem::path &project, const std::string &slug);
std::filesystem::path worktreePath(const std::filesystem::path &project, const std::string &slug);
AddedWorktree addWorktree(const std::filesystem::path &project, const std::string &slug, const std::string &branch,
                          const std::optional<std::string> &base);
AddedWorktree addDetachedWorktree(const std::filesystem::path &project, const std::string &slug,
                                  const std::string &at);
std::vector<Worktree> listWorktrees(const std::filesystem::path &project);
void removeWorktree(const std::filesystem::path &project, const std::filesystem::path &at);

MergeOutcome merge(const std::string &branch, const std::string &into, const std::filesystem::path &checkout,
                   const std::string &place);

std::optional<std::string> lastReleaseTag(const std::filesystem::path &project, const std::string &defaultBranch);
void fastForwardMain(const std::filesystem::path &project, const std::string &defaultBranch,
                     const std::string &release);
void tagRelease(const std::filesystem::path &project, const std::string &version, const std::string &commit);
bool deleteReleasedEpicBranch(const std::filesystem::path &project, const std::string &defaultBranch,
                              const std::string &branch);
void deleteReleaseBranch(const std::filesystem::path &project, const std::string &branch);

} // namespace quorl::worktree_operations
