#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/environments/uncommitted_work.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/project_store.h"
#include "record/releases/release.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_version.h"
#include "record/setup/environment.h"

namespace quorl {

namespace {

namespace fs = std::filesystem;

void beginningGoesOn(const CancellationToken &cancel)
{
    if (cancel.isCancelled())
        throw CancellationError();
}

bool sameFolder(const fs::path &a, const fs::path &b)
{
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

} // namespace

void LifecycleEngine::beginRelease(QUuid release)
{
    if (m_releaseBeginnings.contains(release))
        return;
    AppModel *model = m_model.data();
    std::shared_ptr<EngineTask> task = EngineTask::start(
        held(), [this, release](CancellationToken cancel) { return beginning(release, cancel); },
        model ? model->sharedLog() : nullptr);
    if (!task->hasEnded())
        trackReleaseBeginning(release, std::move(task));
}

QCoro::Task<void> LifecycleEngine::beginning(QUuid release, CancellationToken cancel)
{
    std::optional<Environment> made;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        auto branching = branchRelease(release, cancel, made);
        co_await std::move(branching);
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // An environment the record never linked to the release would hold its
    // branch, and so fail every later beginning: it goes now.
    if (made) {
        const std::string why = cancelled || cancel.isCancelled() ? "Its release was stopped."
                                                                   : "Its release could not start.";
        try {
            auto closing =
                closeEnvironmentAfterWork(*made, why, WarnedSubject{EventSubjectKind::release, release}, std::nullopt);
            co_await std::move(closing);
            if (made->branch) {
                auto deleting = m_worktrees.deleteReleaseBranch(m_project, *made->branch);
                co_await std::move(deleting);
            }
        } catch (...) {
            // The next beginning frees the branch before it makes it again.
        }
    }
    if (failure && !cancelled && !cancel.isCancelled()) {
        std::exception_ptr unrecorded;
        try {
            auto warning = warnOnce(EventSubjectKind::release, release,
                                    "It could not start: " + errorDescription(failure), std::nullopt);
            co_await std::move(warning);
        } catch (...) {
            unrecorded = std::current_exception();
        }
        if (unrecorded)
            if (AppModel *model = m_model.data())
                model->setIssue("A release could not start and the warning could not be recorded: "
                                + errorDescription(unrecorded));
    }
    m_releaseBeginnings.erase(release);
    releaseMoved();
}

QCoro::Task<void> LifecycleEngine::branchRelease(QUuid releaseID, CancellationToken cancel,
                                                 std::optional<Environment> &made)
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;

    auto requiring = RecordLookups(store).require<Release>(releaseID);
    const Release release = co_await std::move(requiring);
    beginningGoesOn(cancel);
    auto tagging = worktrees.lastReleaseTag(project);
    const std::optional<std::string> tag = co_await std::move(tagging);
    beginningGoesOn(cancel);
    std::optional<ReleaseVersion> after;
    if (tag)
        after = ReleaseVersion::parse(*tag);
    auto planning = store->perform(
        [releaseID, after](StoreSession &session) { return plannedVersion(session, releaseID, after); });
    const ReleaseVersion version = co_await std::move(planning);
    beginningGoesOn(cancel);
    auto naming = worktrees.defaultBranch(project);
    const std::string main = co_await std::move(naming);
    beginningGoesOn(cancel);
    auto basing = git(project, {"rev-parse", "--verify", "refs/heads/" + main});
    const std::string base = co_await std::move(basing);
    beginningGoesOn(cancel);
    const std::string branch = "release/" + version.description();

    auto closing = closeReleaseEnvironment(release, "Its release is branched again from main.");
    co_await std::move(closing);
    beginningGoesOn(cancel);
    auto freeing = freeBranch(branch);
    co_await std::move(freeing);
    beginningGoesOn(cancel);
    auto deleting = worktrees.deleteReleaseBranch(project, branch);
    co_await std::move(deleting);
    beginningGoesOn(cancel);

    const std::string name = titleSlug("release", release.id);
    auto loading = loadCommands();
    const ProjectCommands commands = co_await std::move(loading);
    beginningGoesOn(cancel);
    auto creating =
        createEnvironment(name, branch, base, EnvironmentUser{EnvironmentUserKind::release, release.id}, commands);
    const CreatedEnvironment created = co_await std::move(creating);
    made = created.environment;
    beginningGoesOn(cancel);

    const QUuid environmentID = created.environment.id;
    auto recording = store->perform([releaseID, version, base, environmentID](StoreSession &session) {
        return quorl::beginRelease(session, releaseID, version, base, environmentID);
    });
    co_await std::move(recording);
    // From here the environment is the release's, and a stop closes it.
    made.reset();
    beginningGoesOn(cancel);
    auto starting = startReleaseAgent(releaseID, created.setup);
    co_await std::move(starting);
}

QCoro::Task<void> LifecycleEngine::freeBranch(std::string branch)
{
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    auto listing = worktrees.listWorktrees(project);
    const std::vector<WorkspaceWorktrees::Worktree> trees = co_await std::move(listing);
    for (const WorkspaceWorktrees::Worktree &tree : trees) {
        if (tree.isMain || tree.branch != branch || sameFolder(tree.path, project))
            continue;
        // The removal is forced, and a worktree on the branch that is not
        // the release's own may be the person's, with their edits in it.
        const fs::path folder = tree.path;
        auto work = std::make_shared<std::vector<std::string>>();
        auto reading = runInBackground([folder, project, work] { *work = uncommittedWork(folder, project); });
        co_await std::move(reading);
        if (!work->empty())
            throw QuorlError("The worktree at " + folder.string() + " has " + branch
                             + " checked out and holds uncommitted work, which removing it would delete. Commit or "
                               "discard the changes there, and the release begins again.");
        auto removing = worktrees.removeWorktree(project, tree.path);
        co_await std::move(removing);
    }
}

QCoro::Task<void> LifecycleEngine::closeReleaseEnvironment(Release release, std::string why)
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    if (!release.environmentID)
        co_return;
    auto fetching = store->fetch<Environment>(*release.environmentID);
    const std::optional<Environment> environment = co_await std::move(fetching);
    if (!environment)
        co_return;
    if (environment->isLive()) {
        auto closing = closeEnvironmentAfterWork(*environment, why,
                                                 WarnedSubject{EventSubjectKind::release, release.id}, std::nullopt);
        co_await std::move(closing);
    }
    if (environment->branch) {
        auto deleting = m_worktrees.deleteReleaseBranch(m_project, *environment->branch);
        co_await std::move(deleting);
    }
    const QUuid releaseID = release.id;
    auto clearing = store->perform([releaseID](StoreSession &session) { releaseEnvironmentClosed(session, releaseID); });
    co_await std::move(clearing);
}

} // namespace quorl
