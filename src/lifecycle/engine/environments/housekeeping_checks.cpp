#include "lifecycle/engine/environments/housekeeping_checks.h"

#include "app/model/app_model.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/environments/housekeeping_pass.h"
#include "lifecycle/engine/environments/prototype_burn.h"
#include "lifecycle/engine/environments/prototype_roots.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "project/project_queue_settings.h"
#include "record/operations/finding_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/queries/surface_load.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/prototype.h"
#include "workspace/environment_disk.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

QCoro::Task<void> noteOnce(std::shared_ptr<LifecycleEngine> engine, std::string what, std::string why,
                           std::string where, std::vector<Finding> &added)
{
    auto noting = engine->recordFindingOnce(engine->store(), std::move(what), std::move(why), std::move(where));
    const std::optional<Finding> noted = co_await std::move(noting);
    if (noted)
        added.push_back(*noted);
}

// A burn that is refused or fails is noted as its sentence on the
// prototype's folder; the other prototypes still burn.
QCoro::Task<void> burnPrototypes(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> items,
                                 std::vector<Epic> epics, std::vector<Finding> &added)
{
    const EngineRecord store = engine->store();
    for (const Item &item : items) {
        const QUuid id = item.id;
        auto standingRead
            = store->perform([id](StoreSession &session) { return prototypesOfItem(session, id, false); });
        const std::vector<Prototype> standing = co_await std::move(standingRead);
        for (const Prototype &prototype : standing) {
            auto deciding = burnReason(engine, item, epics);
            const std::optional<std::string> reason = co_await std::move(deciding);
            if (!reason)
                continue;
            auto burning = triedOrNoted(
                engine, [&] { return burn(engine, prototype); }, *reason, prototype.path, added);
            const bool burnt = co_await std::move(burning);
            if (!burnt)
                continue;
            auto noting = engine->recordFindingOnce(
                engine->store(), "Burnt the prototype of \u2018" + item.title + "\u2019", *reason, prototype.path);
            const std::optional<Finding> noted = co_await std::move(noting);
            if (!noted)
                continue;
            const QUuid finding = noted->id;
            auto marking = store->perform([finding](StoreSession &session) { return quorl::findingDone(session, finding); });
            added.push_back(co_await std::move(marking));
        }
    }
}

QCoro::Task<void> closeFinishedEnvironments(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added)
{
    const EngineRecord store = engine->store();
    auto liveRead = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> live = co_await std::move(liveRead);
    for (const Environment &environment : live) {
        if (environment.mode != EnvironmentMode::worktree || environment.status == EnvironmentStatus::removing
            || !environment.inUseByID)
            continue;
        auto deciding = finishedReason(engine, environment, *environment.inUseByID);
        const std::optional<std::string> reason = co_await std::move(deciding);
        if (!reason)
            continue;
        // The end of the work may have closed it while its reason was read.
        auto rereading = store->fetch<Environment>(environment.id);
        const std::optional<Environment> current = co_await std::move(rereading);
        if (!current || !current->isLive() || current->status == EnvironmentStatus::removing)
            continue;
        const auto close = [&]() -> QCoro::Task<void> { return closeAndPassOn(engine, *current, *reason, added); };
        auto closing = triedOrNoted(engine, close, *reason, environment.path, added);
        co_await std::move(closing);
    }
}

QCoro::Task<void> closeAndPassOn(std::shared_ptr<LifecycleEngine> engine, Environment environment, std::string why,
                                 std::vector<Finding> &added)
{
    auto closing = engine->closeEnvironment(std::move(environment), std::move(why), false);
    const EnvironmentClosure closure = co_await std::move(closing);
    added.insert(added.end(), closure.findings.begin(), closure.findings.end());
}

QCoro::Task<void> noteOrphanWorktrees(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added)
{
    const EngineRecord store = engine->store();
    auto environmentsRead = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> environments = co_await std::move(environmentsRead);
    auto prototypesRead = store->list<Prototype>();
    const std::vector<Prototype> prototypes = co_await std::move(prototypesRead);
    std::set<std::string> live;
    for (const Environment &environment : environments)
        live.insert(standardizedPath(environment.path, engine->project()).string());
    for (const Prototype &prototype : prototypes)
        if (!prototype.burntAt)
            live.insert(standardizedPath(prototype.path, engine->project()).string());
    auto listing = orphanWorktrees(engine, std::move(live));
    const std::vector<fs::path> orphans = co_await std::move(listing);
    for (const fs::path &orphan : orphans) {
        auto noting = noteOnce(engine, "Orphan worktree " + orphan.filename().string(),
                               "No environment or prototype in the record uses it; Quorl did not make it or lost it.",
                               orphan.string(), added);
        co_await std::move(noting);
    }
}

QCoro::Task<void> noteHeldSlots(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> items,
                                std::vector<Finding> &added)
{
    const EngineRecord store = engine->store();
    auto loadsRead = store->perform([](StoreSession &session) { return surfaceLoads(session); });
    const std::vector<SurfaceLoad> loads = co_await std::move(loadsRead);
    for (const SurfaceLoad &load : loads) {
        for (const Show &show : load.showing) {
            const auto story = std::find_if(items.begin(), items.end(),
                                            [&](const Item &item) { return item.id == show.storyID; });
            if (story == items.end())
                continue;
            const QUuid id = story->id;
            auto mergedRead = store->perform([id](StoreSession &session) {
                return liveCompletion(session, Stage::story(StoryStage::merged), id).has_value();
            });
            const bool merged = co_await std::move(mergedRead);
            if (!merged)
                continue;
            auto noting = noteOnce(engine, load.surface.name + " still shows \u2018" + story->title + "\u2019",
                                   "The story merged with the show unanswered; its slot is held until a verdict.",
                                   "surfaces", added);
            co_await std::move(noting);
        }
    }
}

QCoro::Task<void> noteDerivedData(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added)
{
    auto environmentsRead = engine->store()->list<Environment>();
    const std::vector<Environment> environments = co_await std::move(environmentsRead);
    const AppModel *model = engine->model();
    const fs::path root = DerivedData::defaultRoot(model ? model->services().home : fs::path());
    for (const Environment &environment : environments) {
        if (environment.status != EnvironmentStatus::removed || environment.mode != EnvironmentMode::worktree)
            continue;
        const auto folders = std::make_shared<std::vector<fs::path>>();
        auto listing = runInBackground([folders, root, path = fs::path(environment.path)] {
            *folders = DerivedData::folders(path, root);
        });
        co_await std::move(listing);
        for (const fs::path &folder : *folders) {
            auto noting
                = noteOnce(engine, "DerivedData left by environment " + std::to_string(environment.index),
                           "Its environment is closed; the build products still take disk.", folder.string(), added);
            co_await std::move(noting);
        }
    }
}

QCoro::Task<void> noteDiskFloor(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added)
{
    const auto floorGB = std::make_shared<std::optional<std::int64_t>>();
    auto reading = runInBackground(
        [floorGB, project = engine->project()] { *floorGB = ProjectQueueSettings::load(project).diskFloorGB; });
    co_await std::move(reading);
    const std::optional<std::int64_t> freeKB = engine->freeDiskKB();
    if (!belowDiskFloor(*floorGB, freeKB))
        co_return;
    auto noting = noteOnce(engine, "Disk under the floor",
                           LifecycleTime::disk(*freeKB) + " free, floor " + std::to_string(**floorGB)
                               + " GB; no new environment fits.",
                           "environments", added);
    co_await std::move(noting);
}

} // namespace quorl
