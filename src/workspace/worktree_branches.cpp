#include "workspace/worktree_operations.h"

#include "core/quorl_error.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl::worktree_operations {
namespace {

namespace fs = std::filesystem;

const std::string originHead = "refs/remotes/origin/";

std::vector<std::string> nulSeparated(const std::string &text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Git merges into a locked index all the same: it records the merge as
// begun, cannot write the index and cannot abort, so the next commit made
// there would claim the branch merged without its changes.
void refuseLockedIndex(const fs::path &checkout, const std::string &place)
{
    const fs::path lock = checkout / gitValue(checkout, {"rev-parse", "--git-path", "index.lock"}, quickCommand);
    std::error_code error;
    if (fs::exists(fs::symlink_status(lock, error)))
        throw QuorlError(place + " at " + checkout.string() + " is locked by Git: " + lock.lexically_normal().string()
                         + " exists, held by a Git program at work there or left by one that ended. Nothing was "
                           "merged; once no Git program runs there, remove that file.");
}

} // namespace

WorkspaceGit::Result git(const fs::path &folder, const std::vector<std::string> &arguments, bool allowFailure,
                         double timeout)
{
    return WorkspaceGit::run(folder, arguments, allowFailure, std::chrono::duration<double>(timeout));
}

std::string gitValue(const fs::path &folder, const std::vector<std::string> &arguments, double timeout)
{
    return trimmedOfWhitespaceAndLineBreaks(git(folder, arguments, false, timeout).output);
}

// Status 0 and 1 are git's answers; anything else is a failure, which the
// same command run without allowing failure words for the person.
bool branchExists(const fs::path &project, const std::string &branch)
{
    const std::vector<std::string> arguments{"rev-parse", "--verify", "--quiet", "refs/heads/" + branch};
    const int status = git(project, arguments, true, quickCommand).status;
    if (status == 0 || status == 1)
        return status == 0;
    git(project, arguments, false, quickCommand);
    throw QuorlError("Git could not tell whether " + branch + " exists.");
}

std::string branchBeforeOtherRefs(const fs::path &project, const std::string &name)
{
    const std::string full = "refs/heads/" + name;
    // An ambiguous name prints nothing here, with status 0.
    const WorkspaceGit::Result named = git(project, {"rev-parse", "--symbolic-full-name", name}, true, quickCommand);
    if (named.status == 0 && trimmedOfWhitespaceAndLineBreaks(named.output) == full)
        return name;
    return branchExists(project, name) ? full : name;
}

bool isMerged(const fs::path &project, const std::string &branch, const std::string &into)
{
    WorkspaceWorktrees::validateRef(branch);
    WorkspaceWorktrees::validateRef(into);
    const std::vector<std::string> arguments{"merge-base", "--is-ancestor", branchBeforeOtherRefs(project, branch),
                                             branchBeforeOtherRefs(project, into)};
    const int status = git(project, arguments, true, quickCommand).status;
    if (status == 0 || status == 1)
        return status == 0;
    git(project, arguments, false, quickCommand);
    throw QuorlError("Git could not tell whether " + branch + " is merged into " + into + ".");
}

void createBranch(const fs::path &project, const std::string &name, const std::string &from)
{
    validateBranch(project, name);
    WorkspaceWorktrees::validateRef(from);
    git(project, {"branch", "--no-track", name, branchBeforeOtherRefs(project, from)}, false, quickCommand);
}

std::string head(const fs::path &checkout)
{
    return gitValue(checkout, {"rev-parse", "HEAD"}, quickCommand);
}

std::string findDefaultBranch(const fs::path &project)
{
    const WorkspaceGit::Result symbolic =
        git(project, {"symbolic-ref", "--quiet", "refs/remotes/origin/HEAD"}, true, quickCommand);
    const std::string target = trimmedOfWhitespaceAndLineBreaks(symbolic.output);
    if (symbolic.status == 0 && target.starts_with(originHead) && target.size() > originHead.size())
        return target.substr(originHead.size());
    for (const char *candidate : {"main", "master"})
        if (branchExists(project, candidate))
            return candidate;
    throw QuorlError("This project has no default branch: origin/HEAD is not set and there is no main or master "
                     "branch.");
}

MergeOutcome merge(const std::string &branch, const std::string &into, const fs::path &checkout,
                   const std::string &place)
{
    WorkspaceWorktrees::validateRef(branch);
    const std::string current = gitValue(checkout, {"branch", "--show-current"}, quickCommand);
    if (current != into)
        throw QuorlError(place + " at " + checkout.string() + " is on "
                         + (current.empty() ? std::string("a detached HEAD") : current) + ", not " + into
                         + ". Quorl does not switch branches; check out " + into + " there first.");
    if (WorkspaceGit::operationInProgress(checkout))
        throw QuorlError(place + " at " + checkout.string()
                         + " is in the middle of a merge, rebase or cherry-pick. Finish or abort it in your Git "
                           "client first.");
    refuseLockedIndex(checkout, place);
    const std::string before = head(checkout);
    std::string mergeError;
    try {
        git(checkout, {"merge", "--no-ff", "--no-edit", branchBeforeOtherRefs(checkout, branch)}, false,
            checkoutCommand);
        const std::string after = head(checkout);
        if (after == before)
            return MergeOutcome{MergeOutcome::Kind::alreadyMerged, {}, {}};
        return MergeOutcome{MergeOutcome::Kind::merged, after, {}};
    } catch (const WorkspaceGit::CommandError &error) {
        if (!WorkspaceGit::operationInProgress(checkout))
            throw;
        mergeError = error.what();
    }
    std::vector<std::string> conflicts =
        nulSeparated(git(checkout, {"diff", "--name-only", "--diff-filter=U", "-z"}, false, quickCommand).output);
    std::sort(conflicts.begin(), conflicts.end());
    try {
        git(checkout, {"merge", "--abort"}, false, checkoutCommand);
    } catch (const std::exception &error) {
        throw QuorlError("Merging " + branch + " into " + into + " stopped and could not be aborted; "
                         + checkout.string() + " is left mid-merge. " + error.what());
    }
    if (conflicts.empty())
        throw QuorlError("Merging " + branch + " into " + into + " did not complete and was aborted. " + mergeError);
    return MergeOutcome{MergeOutcome::Kind::conflicts, {}, std::move(conflicts)};
}

} // namespace quorl::worktree_operations
