#include "lifecycle/engine/lifecycle_engine.h"

#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/types/show.h"
#include "record/queries/surface_load.h"

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

QCoro::Task<SurfaceLoad> loadOf(std::shared_ptr<ProjectStore> store, QUuid surface)
{
    auto loading = store->perform([surface](StoreSession &session) { return surfaceLoad(session, surface); });
    co_return co_await std::move(loading);
}

} // namespace

void LifecycleEngine::surfaceShown(const Show &show)
{
    onSurface(show.surfaceID,
              [this, show](CancellationToken cancel) { return installShown(show, std::move(cancel)); });
}

void LifecycleEngine::surfaceSlotReleased(const Show &show)
{
    onSurface(show.surfaceID, [this, show](CancellationToken cancel) { return releaseSlot(show, std::move(cancel)); });
}

void LifecycleEngine::onSurface(const QUuid &surface, SurfaceWork work)
{
    SurfaceChain &chain = m_surfaceTasks[surface];
    const std::shared_ptr<EngineTask> previous = chain.latest;
    // Counted before the start: a piece with nothing to wait for may end
    // before `start` returns.
    ++chain.pending;
    EngineTask::Body body = [this, previous, surface, work = std::move(work)](CancellationToken cancel) {
        return chainedSurfaceWork(previous, surface, work, std::move(cancel));
    };
    std::shared_ptr<EngineTask> task = EngineTask::start(held(), std::move(body), m_model ? m_model->sharedLog() : nullptr);
    m_carried->add(task);
    if (const auto found = m_surfaceTasks.find(surface); found != m_surfaceTasks.end())
        found->second.latest = std::move(task);
}

QCoro::Task<void> LifecycleEngine::chainedSurfaceWork(std::shared_ptr<EngineTask> previous,
                                                      QUuid surface, SurfaceWork work, CancellationToken cancel)
{
    // Only the newest piece of a chain is at hand when the engine stops;
    // each piece hands the cancelling on to the one it waits for.
    CancellationRegistration passing;
    if (previous) {
        passing = cancel.onCancel([previous] { previous->cancel(); });
        auto waiting = previous->ended();
        co_await std::move(waiting);
    }
    std::exception_ptr failure;
    if (!cancel.isCancelled()) {
        try {
            auto working = work(cancel);
            co_await std::move(working);
        } catch (const CancellationError &) {
        } catch (...) {
            failure = std::current_exception();
        }
    }
    surfaceWorkEnded(surface);
    if (!failure)
        co_return;
    if (AppModel *model = m_model.data())
        model->setIssue("A surface command could not run: " + errorDescription(failure));
}

void LifecycleEngine::surfaceWorkEnded(const QUuid &surface)
{
    const auto found = m_surfaceTasks.find(surface);
    if (found != m_surfaceTasks.end() && --found->second.pending == 0)
        m_surfaceTasks.erase(found);
}

// The load is read when the work runs: a show judged or moved behind
// others meanwhile is not installed now.
QCoro::Task<void> LifecycleEngine::installShown(Show show, CancellationToken cancel)
{
    auto loading = loadOf(m_store.forBegunWork(), show.surfaceID);
    const SurfaceLoad load = co_await std::move(loading);
    if (!load.surface.installCommand)
        co_return;
    const bool holdsSlot = std::any_of(load.showing.begin(), load.showing.end(),
                                       [&](const Show &showing) { return showing.id == show.id; });
    if (!holdsSlot)
        co_return;
    auto running = runSurface(*load.surface.installCommand, "install", load.surface, std::move(show), cancel);
    co_await std::move(running);
}

// The judged show has left the load. It held a slot when fewer waiting
// shows than the slots came before it; then the show that moved up is the
// last one showing, if the slots are full again.
QCoro::Task<void> LifecycleEngine::releaseSlot(Show judged, CancellationToken cancel)
{
    auto loading = loadOf(m_store.forBegunWork(), judged.surfaceID);
    const SurfaceLoad load = co_await std::move(loading);
    const auto earlier = [&](const Show &waiting) {
        return std::pair(waiting.shownAt, waiting.createdAt) < std::pair(judged.shownAt, judged.createdAt);
    };
    const auto ahead = std::count_if(load.showing.begin(), load.showing.end(), earlier)
                       + std::count_if(load.queued.begin(), load.queued.end(), earlier);
    if (ahead >= load.surface.slots)
        co_return;
    if (load.surface.stopCommand) {
        auto stopping = runSurface(*load.surface.stopCommand, "stop", load.surface, judged, cancel);
        co_await std::move(stopping);
    }
    if (std::int64_t(load.showing.size()) != load.surface.slots || !load.surface.installCommand)
        co_return;
    auto installing = runSurface(*load.surface.installCommand, "install", load.surface, load.showing.back(), cancel);
    co_await std::move(installing);
}

} // namespace quorl
