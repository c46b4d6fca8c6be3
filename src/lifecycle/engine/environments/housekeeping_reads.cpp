#include "core/processes/background_work.h"
#include "lifecycle/engine/environments/housekeeping_checks.h"
#include "lifecycle/engine/environments/prototype_roots.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"

namespace quorl {

namespace fs = std::filesystem;

QCoro::Task<std::vector<fs::path>> orphanWorktrees(std::shared_ptr<LifecycleEngine> engine, std::set<std::string> live)
{
    const fs::path project = engine->project();
    auto listing = engine->worktrees().listWorktrees(project);
    const std::vector<WorkspaceWorktrees::Worktree> listed = co_await std::move(listing);
    const auto orphans = std::make_shared<std::vector<fs::path>>();
    // Resolving links and reading the settings touch the disk.
    auto judging = runInBackground([orphans, project, live, listed] {
        const PrototypeRoots roots = PrototypeRoots::load(project, std::nullopt);
        std::set<std::string> used;
        for (const std::string &path : live)
            used.insert(resolvedPath(path, roots.project).string());
        for (const WorkspaceWorktrees::Worktree &tree : listed) {
            if (tree.isMain || tree.isBare)
                continue;
            const fs::path resolved = resolvedPath(tree.path, roots.project);
            if (!used.contains(resolved.string()) && roots.inWorktreeArea(resolved))
                orphans->push_back(tree.path);
        }
    });
    co_await std::move(judging);
    co_return *orphans;
}

QCoro::Task<std::optional<std::string>> finishedReason(std::shared_ptr<LifecycleEngine> engine, Environment environment,
                                                       QUuid user)
{
    const EngineRecord store = engine->store();
    switch (environment.inUseByKind.value_or(EnvironmentUserKind::prototype)) {
        case EnvironmentUserKind::item: {
            auto mergedRead = store->perform([user](StoreSession &session) {
                return liveCompletion(session, Stage::story(StoryStage::merged), user).has_value();
            });
            const bool merged = co_await std::move(mergedRead);
            if (merged)
                co_return std::string("Its story is merged.");
            co_return std::nullopt;
        }
        case EnvironmentUserKind::epic: {
            auto releasedRead
                = store->perform([user](StoreSession &session) { return epicReleased(session, user); });
            const std::optional<Date> released = co_await std::move(releasedRead);
            if (released)
                co_return std::string("Its epic is released.");
            co_return std::nullopt;
        }
        case EnvironmentUserKind::release: {
            auto fetching = store->fetch<Release>(user);
            const std::optional<Release> release = co_await std::move(fetching);
            if (!release)
                co_return std::string("Its release was deleted.");
            if (release->isReleased())
                co_return std::string("Its release is out.");
            if (!release->isStarted())
                co_return std::string("Its release was stopped.");
            co_return std::nullopt;
        }
        case EnvironmentUserKind::prototype:
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

} // namespace quorl
