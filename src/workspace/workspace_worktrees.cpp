#include "workspace/workspace_worktrees.h"

#include "core/processes/serial_executor.h"
#include "workspace/worktree_operations.h"

namespace quorl {

namespace fs = std::filesystem;
namespace ops = worktree_operations;

WorkspaceWorktrees::WorkspaceWorktrees() : m_executor(std::make_unique<SerialExecutor>()) {}

WorkspaceWorktrees::~WorkspaceWorktrees() = default;

WorkspaceWorktrees &WorkspaceWorktrees::shared()
{
    static WorkspaceWorktrees instance;
    return instance;
}

template<typename R>
QCoro::Task<R> WorkspaceWorktrees::serial(std::function<R()> job)
{
    co_return co_await m_executor->run<R>(std::move(job));
}

template<>
QCoro::Task<void> WorkspaceWorktrees::serial(std::function<void()> job)
{
    co_await m_executor->run<void>(std::move(job));
}

// A project whose default branch changes keeps its first answer until the
// application restarts; errors are not kept.
std::string WorkspaceWorktrees::cachedDefaultBranch(const fs::path &project)
{
    const std::string key = ops::standardized(project);
    if (const auto known = m_defaultBranches.find(key); known != m_defaultBranches.end())
        return known->second;
    std::string branch = ops::findDefaultBranch(project);
    m_defaultBranches.emplace(key, branch);
    return branch;
}

QCoro::Task<std::string> WorkspaceWorktrees::defaultBranch(fs::path project)
{
    return serial<std::string>([this, project] { return cachedDefaultBranch(project); });
}

QCoro::Task<bool> WorkspaceWorktrees::branchExists(fs::path project, std::string branch)
{
    return serial<bool>([project, branch] { return ops::branchExists(project, branch); });
}

QCoro::Task<std::string> WorkspaceWorktrees::branchName(fs::path project, std::string slug)
{
    return serial<std::string>([project, slug] { return ops::branchName(project, slug); });
}

QCoro::Task<std::string> WorkspaceWorktrees::createEpicBranch(fs::path project, std::string slug)
{
    return serial<std::string>([this, project, slug] {
        validateSlug(slug);
        const std::string name = "epic/" + slug;
        const std::string base = cachedDefaultBranch(project);
        ops::createBranch(project, name, ops::branchExists(project, base) ? base : "refs/remotes/origin/" + base);
        return name;
    });
}

QCoro::Task<fs::path> WorkspaceWorktrees::worktreePath(fs::path project, std::string slug)
{
    return serial<fs::path>([project, slug] { return ops::worktreePath(project, slug); });
}

QCoro::Task<WorkspaceWorktrees::AddedWorktree> WorkspaceWorktrees::addWorktree(fs::path project, std::string slug,
                                                                              std::string branch,
                                                                              std::optional<std::string> base)
{
    return serial<AddedWorktree>(
        [project, slug, branch, base] { return ops::addWorktree(project, slug, branch, base); });
}

QCoro::Task<WorkspaceWorktrees::AddedWorktree> WorkspaceWorktrees::addDetachedWorktree(fs::path project,
                                                                                      std::string slug,
                                                                                      std::string at)
{
    return serial<AddedWorktree>([project, slug, at] { return ops::addDetachedWorktree(project, slug, at); });
}

QCoro::Task<std::vector<WorkspaceWorktrees::Worktree>> WorkspaceWorktrees::listWorktrees(fs::path project)
{
    return serial<std::vector<Worktree>>([project] { return ops::listWorktrees(project); });
}

QCoro::Task<void> WorkspaceWorktrees::removeWorktree(fs::path project, fs::path at)
{
    return serial<void>([project, at] { ops::removeWorktree(project, at); });
}

QCoro::Task<bool> WorkspaceWorktrees::isMerged(fs::path project, std::string branch, std::string into)
{
    return serial<bool>([project, branch, into] { return ops::isMerged(project, branch, into); });
}

QCoro::Task<WorkspaceWorktrees::MergeOutcome> WorkspaceWorktrees::merge(std::string branch, std::string into,
                                                                       fs::path checkout, std::string place)
{
    return serial<MergeOutcome>(
        [branch, into, checkout, place] { return ops::merge(branch, into, checkout, place); });
}

QCoro::Task<WorkspaceWorktrees::MergeOutcome> WorkspaceWorktrees::mergeStory(std::string branch,
                                                                            std::string intoEpic, fs::path worktree)
{
    return merge(std::move(branch), std::move(intoEpic), std::move(worktree), "The epic\u2019s worktree");
}

QCoro::Task<WorkspaceWorktrees::MergeOutcome> WorkspaceWorktrees::mergeIntoMain(std::string branch, fs::path project)
{
    return serial<MergeOutcome>([this, branch, project] {
        return ops::merge(branch, cachedDefaultBranch(project), project, "The project checkout");
    });
}

QCoro::Task<std::optional<std::string>> WorkspaceWorktrees::lastReleaseTag(fs::path project)
{
    return serial<std::optional<std::string>>(
        [this, project] { return ops::lastReleaseTag(project, cachedDefaultBranch(project)); });
}

QCoro::Task<void> WorkspaceWorktrees::fastForwardMain(fs::path project, std::string release)
{
    return serial<void>([this, project, release] {
        validateRef(release);
        ops::fastForwardMain(project, cachedDefaultBranch(project), release);
    });
}

QCoro::Task<void> WorkspaceWorktrees::tagRelease(fs::path project, std::string version, std::string commit)
{
    return serial<void>([project, version, commit] { ops::tagRelease(project, version, commit); });
}

QCoro::Task<bool> WorkspaceWorktrees::deleteReleasedEpicBranch(fs::path project, std::string branch)
{
    return serial<bool>([this, project, branch] {
        if (!branch.starts_with("epic/"))
            return ops::deleteReleasedEpicBranch(project, "", branch);
        return ops::deleteReleasedEpicBranch(project, cachedDefaultBranch(project), branch);
    });
}

QCoro::Task<void> WorkspaceWorktrees::deleteReleaseBranch(fs::path project, std::string branch)
{
    return serial<void>([project, branch] { ops::deleteReleaseBranch(project, branch); });
}

} // namespace quorl
