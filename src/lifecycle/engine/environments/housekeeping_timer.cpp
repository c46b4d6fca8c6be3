#include "lifecycle/engine/lifecycle_engine.h"

#include "app/model/app_model.h"
#include "app/agents/cancellable_wait.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"

#include <chrono>

namespace quorl {

namespace {

Duration secondsDuration(double count)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(count));
}

} // namespace

void LifecycleEngine::scheduleHousekeeping(double every, double first)
{
    if (m_housekeepingTask)
        m_housekeepingTask->cancel();
    // The timer holds the engine only between passes' ends and beginnings,
    // weakly: it runs for as long as the engine, never keeping it.
    m_housekeepingTask = EngineTask::start(
        nullptr,
        [engine = std::weak_ptr<LifecycleEngine>(held()), clock = &clock(), every, first](CancellationToken cancel) {
            return keepHouse(engine, *clock, every, first, std::move(cancel));
        },
        m_model ? m_model->sharedLog() : nullptr);
}

// Each pass holds the engine for its length. The waits count through
// sleep, so a machine that slept past the hour keeps house as soon as it
// wakes.
QCoro::Task<void> LifecycleEngine::keepHouse(std::weak_ptr<LifecycleEngine> engine, Clock &clock, double every,
                                             double first, CancellationToken cancel)
{
    CancellableWait firstWait(clock, secondsDuration(first), cancel, true);
    co_await firstWait;
    while (!cancel.isCancelled()) {
        {
            const std::shared_ptr<LifecycleEngine> held = engine.lock();
            if (!held || !held->isOpen())
                co_return;
            std::exception_ptr failure;
            try {
                auto pass = held->housekeeping();
                co_await std::move(pass);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                if (AppModel *model = held->model())
                    model->setIssue("Housekeeping could not run: " + errorDescription(failure));
        }
        if (cancel.isCancelled())
            co_return;
        CancellableWait wait(clock, secondsDuration(every), cancel, true);
        co_await wait;
    }
}

} // namespace quorl
