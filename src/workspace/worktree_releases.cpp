#include "workspace/worktree_operations.h"

#include "core/quorl_error.h"

#include <array>
#include <sstream>

namespace quorl::worktree_operations {
namespace {

namespace fs = std::filesystem;

// Only "v" and three runs of digits name a release; rc tags, two-part and
// malformed versions never do.
std::optional<std::array<unsigned long long, 3>> releaseVersion(const std::string &tag)
{
    std::array<unsigned long long, 3> version{};
    std::size_t part = 0;
    std::string digits;
    const std::string rest = tag.substr(1) + ".";
    for (char c : rest) {
        if (c != '.') {
            if (c < '0' || c > '9')
                return std::nullopt;
            digits.push_back(c);
            continue;
        }
        if (digits.empty() || part == 3 || digits.size() > 19)
            return std::nullopt;
        version[part++] = std::stoull(digits);
        digits.clear();
    }
    if (part != 3)
        return std::nullopt;
    return version;
}

std::string shortCommit(const std::string &commit)
{
    return commit.substr(0, 7);
}

} // namespace

std::optional<std::string> lastReleaseTag(const fs::path &project, const std::string &defaultBranch)
{
    // One tag a line, whatever the person's column setting would lay out.
    const std::vector<std::string> arguments{"tag", "--list", "--no-column", "v*", "--merged",
                                             "refs/heads/" + defaultBranch};
    const std::string listed = git(project, arguments, false, quickCommand).output;
    std::optional<std::string> newest;
    std::array<unsigned long long, 3> newestVersion{};
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::string tag = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        const auto version = releaseVersion(tag);
        if (version && (!newest || *version > newestVersion)) {
            newest = tag;
            newestVersion = *version;
        }
    }
    return newest;
}

void fastForwardMain(const fs::path &project, const std::string &defaultBranch, const std::string &release)
{
    WorkspaceWorktrees::validateRef(release);
    const std::string commit = gitValue(project, {"rev-parse", "--verify", "refs/heads/" + defaultBranch}, quickCommand);
    if (!isMerged(project, commit, release))
        throw QuorlError(defaultBranch + " is at " + shortCommit(commit) + ", which " + shortCommit(release)
                         + " does not contain: merge " + defaultBranch + " into the release first.");
    const std::string current = gitValue(project, {"branch", "--show-current"}, quickCommand);
    if (current != defaultBranch) {
        git(project, {"update-ref", "refs/heads/" + defaultBranch, release, commit}, false, quickCommand);
        return;
    }
    if (WorkspaceGit::operationInProgress(project))
        throw QuorlError("The project checkout is in the middle of a merge, rebase or cherry-pick; finish or abort "
                         "it, then release again.");
    git(project, {"merge", "--ff-only", release}, false, checkoutCommand);
}

void tagRelease(const fs::path &project, const std::string &version, const std::string &commit)
{
    WorkspaceWorktrees::validateRef(commit);
    const std::string tag = "v" + version;
    if (git(project, {"rev-parse", "--verify", "--quiet", "refs/tags/" + tag}, true, quickCommand).status == 0)
        throw QuorlError("The tag " + tag + " already exists; a version goes out once.");
    git(project, {"tag", "-a", tag, "-m", "Release " + version, commit}, false, quickCommand);
}

bool deleteReleasedEpicBranch(const fs::path &project, const std::string &defaultBranch, const std::string &branch)
{
    if (!branch.starts_with("epic/"))
        throw QuorlError("Quorl deletes only an epic's branch here, and " + branch + " is not one.");
    if (!branchExists(project, branch))
        return true;
    if (!isMerged(project, branch, defaultBranch))
        return false;
    git(project, {"branch", "-D", branch}, false, quickCommand);
    return true;
}

void deleteReleaseBranch(const fs::path &project, const std::string &branch)
{
    if (!branch.starts_with("release/"))
        throw QuorlError("Quorl deletes only a release\u2019s branch, and " + branch + " is not one.");
    if (branchExists(project, branch))
        git(project, {"branch", "-D", branch}, false, quickCommand);
}

} // namespace quorl::worktree_operations
