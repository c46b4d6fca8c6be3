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
    m_housekeepingTask = EngineTask::start(
        [this, alive = m_alive, every, first](CancellationToken cancel) {
            return keepHouse(this, alive, every, first, std::move(cancel));
        },
        m_model ? m_model->sharedLog() : nullptr);
}

// The engine is held only through `alive`: the job may outlive it by the
// end of a pass it awaits. The waits count through sleep, so a machine that
// slept past the hour keeps house as soon as it wakes.
QCoro::Task<void> LifecycleEngine::keepHouse(LifecycleEngine *engine, std::shared_ptr<bool> alive, double every,
                                             double first, CancellationToken cancel)
{
    Clock &clock = engine->clock();
    CancellableWait firstWait(clock, secondsDuration(first), cancel, true);
    co_await firstWait;
    while (*alive) {
        const QPointer<AppModel> model = engine->m_model;
        std::exception_ptr failure;
        try {
            auto pass = engine->housekeeping();
            co_await std::move(pass);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && *alive && model)
            model->setIssue("Housekeeping could not run: " + errorDescription(failure));
        if (!*alive || cancel.isCancelled())
            co_return;
        CancellableWait wait(clock, secondsDuration(every), cancel, true);
        co_await wait;
    }
}

} // namespace quorl
