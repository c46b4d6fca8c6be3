#include "workspace/worktree_operations.h"

#include "core/quorl_error.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

bool existsAt(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void refuseExisting(const fs::path &path)
{
    if (existsAt(path))
        throw QuorlError(path.string() + " already exists. Remove it, or use the worktree already there.");
}

std::vector<std::string> copiedInto(const fs::path &project, const fs::path &worktree)
{
    try {
        return WorkspaceWorktrees::copyEnvironmentFiles(project, worktree);
    } catch (const std::exception &error) {
        throw QuorlError("The worktree at " + worktree.string()
                         + " was created, but copying the project\u2019s .env files into it failed: " + error.what());
    }
}

} // namespace

std::vector<WorkspaceWorktrees::Worktree> WorkspaceWorktrees::parseWorktrees(const std::string &text)
{
    std::vector<Worktree> list;
    std::optional<Worktree> current;
    auto close = [&] {
        if (current)
            list.push_back(std::move(*current));
        current.reset();
    };
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) {
            close();
            continue;
        }
        const std::size_t space = piece.find(' ');
        const std::string key = piece.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : piece.substr(space + 1);
        if (key == "worktree") {
            close();
            current = Worktree{};
            current->path = value;
            continue;
        }
        if (!current)
            continue;
        if (key == "HEAD")
            current->head = value;
        else if (key == "branch")
            current->branch = value.starts_with("refs/heads/") ? value.substr(11) : value;
        else if (key == "bare")
            current->isBare = true;
        else if (key == "detached")
            current->isDetached = true;
        else if (key == "locked")
            current->locked = value;
        else if (key == "prunable")
            current->prunable = value;
    }
    close();
    if (!list.empty())
        list.front().isMain = true;
    return list;
}

std::vector<WorkspaceWorktrees::Worktree>::const_iterator
WorkspaceWorktrees::projectCheckout(const std::vector<Worktree> &worktrees)
{
    return std::find_if(worktrees.begin(), worktrees.end(), [](const Worktree &tree) { return tree.holdsProject; });
}

std::vector<std::string> WorkspaceWorktrees::copyEnvironmentFiles(const fs::path &project, const fs::path &worktree)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(project))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> copied;
    for (const std::string &name : names) {
        if (!name.starts_with(".env"))
            continue;
        std::error_code error;
        // The link's target is what a .env link means, so that is copied.
        if (!fs::is_regular_file(fs::status(project / name, error)) || error)
            continue;
        if (existsAt(worktree / name))
            continue;
        fs::copy_file(project / name, worktree / name);
        copied.push_back(name);
    }
    return copied;
}

namespace worktree_operations {

namespace {

// A new worktree is Quorl's checkout, made for an agent: the repository's
// checkout hook is not run for it.
void addWithoutHooks(const fs::path &project, const std::vector<std::string> &arguments)
{
    WorkspaceGit::runWithoutHooks(project, arguments, false, std::chrono::duration<double>(checkoutCommand));
}

} // namespace

AddedWorktree addWorktree(const fs::path &project, const std::string &slug, const std::string &branch,
                          const std::optional<std::string> &base)
{
    validateBranch(project, branch);
    const fs::path path = worktreePath(project, slug);
    refuseExisting(path);
    const bool existed = branchExists(project, branch);
    if (existed) {
        addWithoutHooks(project, {"worktree", "add", path.string(), branch});
    } else {
        if (!base)
            throw QuorlError("The branch " + branch + " does not exist and no base was given to create it from.");
        WorkspaceWorktrees::validateRef(*base);
        const std::string start = branchBeforeOtherRefs(project, *base);
        addWithoutHooks(project, {"worktree", "add", "--no-track", "-b", branch, path.string(), start});
    }
    return AddedWorktree{path, branch, !existed, copiedInto(project, path)};
}

AddedWorktree addDetachedWorktree(const fs::path &project, const std::string &slug, const std::string &at)
{
    WorkspaceWorktrees::validateRef(at);
    const fs::path path = worktreePath(project, slug);
    refuseExisting(path);
    addWithoutHooks(project, {"worktree", "add", "--detach", path.string(), at});
    return AddedWorktree{path, "", false, copiedInto(project, path)};
}

std::vector<Worktree> listWorktrees(const fs::path &project)
{
    std::vector<Worktree> worktrees = WorkspaceWorktrees::parseWorktrees(
        git(project, {"worktree", "list", "--porcelain", "-z"}, false, quickCommand).output);
    // Git lists its main working tree first whichever one it is asked in,
    // and a worktree may lie inside another: the project's is the deepest
    // that holds its folder.
    const std::string folder = standardized(project);
    Worktree *holding = nullptr;
    std::size_t depth = 0;
    for (Worktree &worktree : worktrees) {
        const std::string path = standardized(worktree.path);
        const bool holds = folder == path || folder.starts_with(path == "/" ? path : path + "/");
        if (holds && (!holding || path.size() > depth)) {
            holding = &worktree;
            depth = path.size();
        }
    }
    if (holding)
        holding->holdsProject = true;
    return worktrees;
}

// "worktree remove --force" deletes a folder with whatever is in it, so it
// is given only a folder git itself lists as one of this project's linked
// worktrees: a wrong path from a tool or a record never deletes the
// project checkout or an unrelated folder.
void removeWorktree(const fs::path &project, const fs::path &at)
{
    if (existsAt(at)) {
        const std::string target = standardized(at);
        const std::vector<Worktree> worktrees = listWorktrees(project);
        const auto listed = std::find_if(worktrees.begin(), worktrees.end(),
                                         [&](const Worktree &tree) { return standardized(tree.path) == target; });
        if (listed == worktrees.end())
            throw QuorlError("Quorl removes only this project\u2019s worktrees, and Git does not list " + at.string()
                             + " as one.");
        if (listed->isMain)
            throw QuorlError(at.string() + " is the project checkout itself; Quorl removes only the worktrees beside it.");
        git(project, {"worktree", "remove", "--force", at.string()}, false, checkoutCommand);
    }
    git(project, {"worktree", "prune"}, false, quickCommand);
}

} // namespace worktree_operations
} // namespace quorl
