#include "lifecycle/engine/environments/prototype_burn.h"

#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/prototype_roots.h"
#include "lifecycle/engine/environments/uncommitted_work.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/operations/prototype_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/prototype.h"

#include <algorithm>
#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// Where a prototype's folder really is, once it has passed the checks.
struct BurnTarget {
    fs::path resolved;
    bool exists = false;
};

// The stored path comes from a record an agent wrote, so it is resolved
// before it is judged, and only what Quorl made for the prototype is ever
// deleted: a scratch folder inside the state directory's prototypes folder,
// or the worktree of the prototype's own environment (which git must still
// list), never that of an environment a story or an epic works in.
BurnTarget burnTarget(const fs::path &project, const std::optional<fs::path> &stateDirectory,
                      const Prototype &prototype, const std::vector<std::string> &environmentWorktrees)
{
    const fs::path standardized = standardizedPath(prototype.path, project);
    const PrototypeRoots roots = PrototypeRoots::load(project, stateDirectory);
    const fs::path resolved = resolvedPath(standardized, roots.project);
    if (roots.holdsProject(resolved))
        throw QuorlError("Quorl will not burn " + standardized.string() + ": it holds the project.");
    if (prototype.mode == PrototypeMode::worktree) {
        const bool made = std::any_of(environmentWorktrees.begin(), environmentWorktrees.end(),
                                      [&](const std::string &path) { return resolvedPath(path, roots.project) == resolved; });
        if (!made)
            throw QuorlError("Quorl will not burn " + standardized.string()
                             + ": it is not the worktree of the prototype\u2019s own environment.");
    } else if (!roots.holds(resolved)) {
        throw QuorlError("Quorl will not burn " + standardized.string()
                         + ": it lies outside the folders where Quorl keeps prototypes.");
    }
    std::error_code error;
    return {resolved, fs::exists(fs::symlink_status(resolved, error))};
}

// As closing an environment does: a worktree that holds someone's changes,
// or whose status cannot be read, is kept.
void requireNoUncommittedWork(const fs::path &worktree, const fs::path &project)
{
    std::vector<std::string> work;
    try {
        work = uncommittedWork(worktree, project);
    } catch (...) {
        throw QuorlError("Quorl will not burn " + worktree.string() + ": its uncommitted work cannot be read ("
                         + errorDescription(std::current_exception()) + ").");
    }
    if (!work.empty())
        throw QuorlError("Quorl will not burn " + worktree.string()
                         + ": it holds uncommitted work. Commit or discard the changes there, and the next "
                           "housekeeping burns it.");
}

void deleteFolder(const fs::path &folder)
{
    std::error_code error;
    // remove_all removes a link it meets instead of following it.
    fs::remove_all(folder, error);
    if (error)
        throw QuorlError("Quorl could not delete " + folder.string() + ": " + error.message() + ".");
}

// The story is merged and, in an epic, its epic is released.
QCoro::Task<bool> storyShipped(std::shared_ptr<LifecycleEngine> engine, Item story, std::vector<Epic>)
{
    const EngineRecord store = engine->store();
    const QUuid id = story.id;
    auto mergedRead = store->perform([id](StoreSession &session) {
        return liveCompletion(session, Stage::story(StoryStage::merged), id).has_value();
    });
    const bool merged = co_await std::move(mergedRead);
    if (!merged)
        co_return false;
    if (!story.epicID)
        co_return true;
    const QUuid epic = *story.epicID;
    auto reading = store->perform([epic](StoreSession &session) { return epicReleased(session, epic); });
    const std::optional<Date> released = co_await std::move(reading);
    co_return released.has_value();
}

} // namespace

QCoro::Task<std::optional<std::string>> burnReason(std::shared_ptr<LifecycleEngine> engine, Item item,
                                                   std::vector<Epic> epics)
{
    if (!item.resolution)
        co_return std::nullopt;
    if (*item.resolution == Resolution::wontDo)
        co_return std::string("Its item was dropped.");
    if (*item.resolution == Resolution::story) {
        auto shipping = storyShipped(engine, item, epics);
        const bool shipped = co_await std::move(shipping);
        if (shipped)
            co_return std::string("Its story is on main.");
        co_return std::nullopt;
    }
    const EngineRecord store = engine->store();
    for (const Epic &epic : epics) {
        if (epic.itemID != item.id)
            continue;
        const QUuid id = epic.id;
        auto reading = store->perform([id](StoreSession &session) { return epicReleased(session, id); });
        const std::optional<Date> released = co_await std::move(reading);
        if (!released)
            co_return std::nullopt;
    }
    const QUuid plan = item.id;
    auto storiesRead = store->perform([plan](StoreSession &session) { return storiesOfPlan(session, plan); });
    const std::vector<Item> stories = co_await std::move(storiesRead);
    for (const Item &story : stories) {
        if (story.resolution != Resolution::story)
            continue;
        auto shipping = storyShipped(engine, story, epics);
        const bool shipped = co_await std::move(shipping);
        if (!shipped)
            co_return std::nullopt;
    }
    co_return std::string("Everything its plan wrote is on main.");
}

// What the burn needs of the engine is read before the first await: a record
// change may stop the engine it holds while a removal runs, and a stopped
// engine has no session to name the state folder.
QCoro::Task<void> burn(std::shared_ptr<LifecycleEngine> engine, Prototype prototype)
{
    const EngineRecord store = engine->store();
    const fs::path project = engine->project();
    WorkspaceWorktrees &worktrees = engine->worktrees();
    std::optional<fs::path> stateDirectory;
    if (AppModel *model = engine->model())
        stateDirectory = model->stateDirectory();
    auto environmentsRead = store->list<Environment>();
    const std::vector<Environment> environments = co_await std::move(environmentsRead);
    std::vector<std::string> environmentWorktrees;
    for (const Environment &environment : environments)
        if (environment.mode == EnvironmentMode::worktree && environment.inUseByKind == EnvironmentUserKind::prototype
            && environment.inUseByID == prototype.id)
            environmentWorktrees.push_back(environment.path);
    const auto target = std::make_shared<BurnTarget>();
    auto judging = runInBackground([target, project, stateDirectory, prototype, environmentWorktrees] {
        *target = burnTarget(project, stateDirectory, prototype, environmentWorktrees);
        if (target->exists && prototype.mode == PrototypeMode::worktree)
            requireNoUncommittedWork(target->resolved, project);
    });
    co_await std::move(judging);
    if (target->exists && prototype.mode == PrototypeMode::worktree) {
        auto removing = worktrees.removeWorktree(project, target->resolved);
        co_await std::move(removing);
    } else if (target->exists) {
        auto deleting = runInBackground([folder = target->resolved] { deleteFolder(folder); });
        co_await std::move(deleting);
    }
    const QUuid id = prototype.id;
    auto marking = store->perform([id](StoreSession &session) { return burnPrototype(session, id); });
    co_await std::move(marking);
}

} // namespace quorl
