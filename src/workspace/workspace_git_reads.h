#pragma once

#include "workspace/workspace_git.h"

#include <string_view>

namespace quorl::git_reads {

// The blocking bodies of the runner's repository operations. They run on
// the runner's executor, where one of them may call another (a commit
// reviews again first) without queueing behind itself.

WorkspaceGit::Snapshot snapshot(const std::filesystem::path &project);
// Git's `status --porcelain=v1 -z` listing, in file-browser order.
std::vector<WorkspaceGit::Change> parseStatus(std::string_view output);

std::vector<WorkspaceGit::Commit> history(const std::filesystem::path &root, std::int64_t skip, std::int64_t limit,
                                          const std::optional<std::string> &path);
std::vector<WorkspaceGit::CommitFile> files(const std::filesystem::path &root, const WorkspaceGit::Commit &commit);
std::string diff(const std::filesystem::path &root, const std::string &commit, const std::string &path);

WorkspaceGit::Review prepare(const std::filesystem::path &project, const std::set<std::string> &selected,
                             const std::string &message);
std::string commit(const WorkspaceGit::Review &review, const std::filesystem::path &project,
                   const std::set<std::string> &selected);

// Git's output without the line feeds and carriage returns at either end.
std::string trimmedOfLineBreaks(std::string_view text);
// The parts of git's NUL-separated output, the empty one after the last
// NUL included.
std::vector<std::string_view> splitAtNul(std::string_view output);
// A whole decimal number, with an optional sign; none for anything else.
std::optional<std::int64_t> decimalNumber(std::string_view text);

// Every operation of the runner waits this long for one git command.
inline constexpr std::chrono::seconds commandTimeout{60};

} // namespace quorl::git_reads
