#include "lifecycle/engine/lifecycle_engine.h"

#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/housekeeping_checks.h"
#include "lifecycle/engine/environments/housekeeping_pass.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/project_store.h"

#include <functional>

namespace quorl {

namespace {

using HousekeepingCheck = std::function<QCoro::Task<void>()>;

} // namespace

QCoro::Task<bool> triedOrNoted(std::shared_ptr<LifecycleEngine> engine, std::function<QCoro::Task<void>()> step,
                               std::string why, std::string where, std::vector<Finding> &added)
{
    std::exception_ptr failure;
    try {
        auto running = step();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    auto noting = noteOnce(engine, errorDescription(failure), std::move(why), std::move(where), added);
    co_await std::move(noting);
    co_return false;
}

QCoro::Task<std::vector<Finding>> LifecycleEngine::housekeeping()
{
    if (!m_housekeepingPass || m_housekeepingPass->task->hasEnded()) {
        auto pass = std::make_shared<HousekeepingPass>();
        m_housekeepingPass = pass;
        pass->task
            = EngineTask::start(held(), [this, pass](CancellationToken) { return housekeepingPass(held(), pass); });
    }
    const std::shared_ptr<HousekeepingPass> pass = m_housekeepingPass;
    co_await pass->task->ended();
    if (pass->failure)
        std::rethrow_exception(pass->failure);
    // Every caller of the pass gets the list: g++ 12 would move it out of
    // the pass named in co_return.
    std::vector<Finding> added = pass->added;
    co_return added;
}

// The checks run in a fixed order. One that fails is noted once, as its
// sentence, and the pass goes on with the next: a failure that comes back
// every hour (a folder Quorl will not burn, a settings file it cannot read)
// would otherwise keep every later check from ever running. Only a failure
// to note that (the store itself) ends the pass.
QCoro::Task<void> housekeepingPass(std::shared_ptr<LifecycleEngine> engine, std::shared_ptr<HousekeepingPass> pass)
{
    const EngineRecord store = engine->store();
    try {
        auto itemsRead = store->list<Item>();
        const std::vector<Item> items = co_await std::move(itemsRead);
        auto epicsRead = store->list<Epic>();
        const std::vector<Epic> epics = co_await std::move(epicsRead);
        std::vector<Finding> &added = pass->added;
        const std::vector<std::pair<std::string, HousekeepingCheck>> checks{
            {"prototypes", [&] { return burnPrototypes(engine, items, epics, added); }},
            {"environments", [&] { return closeFinishedEnvironments(engine, added); }},
            {"worktrees", [&] { return noteOrphanWorktrees(engine, added); }},
            {"surfaces", [&] { return noteHeldSlots(engine, items, added); }},
            {"environments", [&] { return noteDerivedData(engine, added); }},
            {"environments", [&] { return noteDiskFloor(engine, added); }},
        };
        for (const auto &[where, check] : checks) {
            auto checking = triedOrNoted(engine, check, failedCheckReason, where, added);
            co_await std::move(checking);
        }
        if (!added.empty())
            engine->stretches().reloadSoon();
    } catch (...) {
        pass->failure = std::current_exception();
        pass->added.clear();
    }
}

} // namespace quorl
