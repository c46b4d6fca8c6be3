#pragma once

#include "core/processes/cancellation_token.h"
#include "workspace/workspace_process.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class SerialExecutor;

// Where the lifecycle does its git work on a project's branches and
// worktrees. The git operations run one at a time for the whole
// application on the shared instance's executor, each git command through
// WorkspaceGit::run; environment commands and disk measurements only wait
// on a child process and run beside them. Operations throw QuorlError with
// a finished sentence, or pass the git runner's and the file system's
// errors on unchanged.
class WorkspaceWorktrees {
public:
    struct Worktree {
        std::filesystem::path path;
        std::optional<std::string> head;
        // Without the "refs/heads/" prefix.
        std::optional<std::string> branch;
        bool isMain = false;
        bool isBare = false;
        bool isDetached = false;
        // The reason, or "" when git gives none.
        std::optional<std::string> locked;
        std::optional<std::string> prunable;
        // The project folder lies in it: the main working tree, or the
        // worktree linked to it that the project was opened in.
        bool holdsProject = false;

        bool operator==(const Worktree &) const = default;
    };

    struct AddedWorktree {
        std::filesystem::path path;
        // Empty for a detached worktree.
        std::string branch;
        bool createdBranch = false;
        std::vector<std::string> copiedEnvironmentFiles;

        bool operator==(const AddedWorktree &) const = default;
    };

    // What an environment command needs to know of its environment.
    struct Environment {
        int index = 0;
        std::filesystem::path path;
        std::string branch;
        std::filesystem::path project;
        std::optional<std::string> ports;

        bool operator==(const Environment &) const = default;
        // The QUORL_ENV_* variables every environment command receives.
        std::map<std::string, std::string> variables() const;
    };

    struct MergeOutcome {
        enum class Kind { merged, conflicts, alreadyMerged };
        Kind kind = Kind::merged;
        // The new head commit of a merge.
        std::string head;
        // The conflicted paths, ascending; the merge was aborted.
        std::vector<std::string> conflicts;

        bool operator==(const MergeOutcome &) const = default;
    };

    struct DiskUse {
        std::int64_t bytes = 0;
        // du exited with status 0.
        bool complete = false;

        bool operator==(const DiskUse &) const = default;
    };

    // The top-level "worktreeDirectory" and "branchPrefix" of the project
    // settings file; nothing else of it is read here.
    struct Settings {
        std::optional<std::string> worktreeDirectory;
        std::string branchPrefix = "story";

        bool operator==(const Settings &) const = default;
        static Settings load(const std::filesystem::path &project);
    };

    static WorkspaceWorktrees &shared();
    WorkspaceWorktrees();
    ~WorkspaceWorktrees();
    WorkspaceWorktrees(const WorkspaceWorktrees &) = delete;
    WorkspaceWorktrees &operator=(const WorkspaceWorktrees &) = delete;

    // Cached per project for as long as the application runs.
    QCoro::Task<std::string> defaultBranch(std::filesystem::path project);
    QCoro::Task<bool> branchExists(std::filesystem::path project, std::string branch);
    QCoro::Task<std::string> branchName(std::filesystem::path project, std::string slug);
    QCoro::Task<std::string> createEpicBranch(std::filesystem::path project, std::string slug);
    QCoro::Task<std::filesystem::path> worktreePath(std::filesystem::path project, std::string slug);
    QCoro::Task<AddedWorktree> addWorktree(std::filesystem::path project, std::string slug, std::string branch,
                                           std::optional<std::string> base);
    QCoro::Task<AddedWorktree> addDetachedWorktree(std::filesystem::path project, std::string slug, std::string at);
    QCoro::Task<std::vector<Worktree>> listWorktrees(std::filesystem::path project);
    // Removes only a worktree that git lists for this project, never the
    // project checkout itself; then prunes the list.
    QCoro::Task<void> removeWorktree(std::filesystem::path project, std::filesystem::path at);
    QCoro::Task<bool> isMerged(std::filesystem::path project, std::string branch, std::string into);
    // Merges `branch` into `into` in `checkout`, which must have `into`
    // checked out; `place` names the checkout in messages.
    QCoro::Task<MergeOutcome> merge(std::string branch, std::string into, std::filesystem::path checkout,
                                    std::string place);
    QCoro::Task<MergeOutcome> mergeStory(std::string branch, std::string intoEpic, std::filesystem::path worktree);
    QCoro::Task<MergeOutcome> mergeIntoMain(std::string branch, std::filesystem::path project);

    // Release work.
    QCoro::Task<std::optional<std::string>> lastReleaseTag(std::filesystem::path project);
    QCoro::Task<void> fastForwardMain(std::filesystem::path project, std::string release);
    QCoro::Task<void> tagRelease(std::filesystem::path project, std::string version, std::string commit);
    QCoro::Task<bool> deleteReleasedEpicBranch(std::filesystem::path project, std::string branch);
    QCoro::Task<void> deleteReleaseBranch(std::filesystem::path project, std::string branch);

    // Runs `command` with the login shell ("-lc") in the environment's
    // worktree. `base` is the environment agents get (the billing
    // variables removed, the search path rebuilt); every GIT_ variable is
    // dropped from it and the QUORL_ENV_* variables are added.
    static QCoro::Task<WorkspaceProcess::Run> runEnvironmentCommand(
        std::string command, Environment environment, std::map<std::string, std::string> base,
        std::filesystem::path log, double timeout, double grace, double stall, CancellationToken cancel = {});
    // "/usr/bin/du -sk" of the folder, in kilobytes times 1,024.
    static QCoro::Task<DiskUse> diskUse(std::filesystem::path path, double timeout, CancellationToken cancel = {});

    // The one shell of every command and terminal: $SHELL when it is an
    // absolute path to an executable, else the account's login shell,
    // else /bin/bash, else /bin/sh.
    static std::string shell(const std::map<std::string, std::string> &environment);
    static void validateSlug(const std::string &slug);
    static void validateRef(const std::string &ref);
    static std::vector<Worktree> parseWorktrees(const std::string &text);
    // The worktree of a listing that holds the project folder; the end when
    // git listed none that does.
    static std::vector<Worktree>::const_iterator projectCheckout(const std::vector<Worktree> &worktrees);
    // Copies the project's ".env…" regular files that the worktree lacks;
    // the names copied, ascending.
    static std::vector<std::string> copyEnvironmentFiles(const std::filesystem::path &project,
                                                         const std::filesystem::path &worktree);

private:
    template<typename R>
    QCoro::Task<R> serial(std::function<R()> job);
    std::string cachedDefaultBranch(const std::filesystem::path &project);

    std::unique_ptr<SerialExecutor> m_executor;
    // Touched only by jobs on the executor, so it needs no other guard.
    std::map<std::string, std::string> m_defaultBranches;
};

} // namespace quorl
