#include "lifecycle/engine/engine_task.h"

#include "app/app_log.h"
#include "app/detached_task.h"
#include "core/quorl_error.h"

#include <algorithm>

namespace quorl {

struct EngineTask::EndAwaiter {
    EngineTask &task;

    bool await_ready() const noexcept { return task.m_ended; }
    void await_suspend(std::coroutine_handle<> waiting) { task.m_waiting.push_back(waiting); }
    void await_resume() const noexcept {}
};

EngineTask::EngineTask(std::shared_ptr<const void> holder, Body body, std::shared_ptr<AppLog> log)
    : m_holder(std::move(holder)), m_body(std::move(body)), m_log(std::move(log))
{
}

EngineTask::~EngineTask() = default;

std::shared_ptr<EngineTask> EngineTask::start(std::shared_ptr<const void> holder, Body body,
                                              std::shared_ptr<AppLog> log)
{
    std::shared_ptr<EngineTask> task(new EngineTask(std::move(holder), std::move(body), log));
    startDetached(run(task), std::move(log));
    return task;
}

// The task keeps itself alive until its body has ended, so nobody needs to
// hold it for the work to finish.
QCoro::Task<void> EngineTask::run(std::shared_ptr<EngineTask> self)
{
    try {
        auto body = self->m_body(self->m_cancellation.token());
        co_await std::move(body);
    } catch (const CancellationError &) {
    } catch (...) {
        if (self->m_log)
            self->m_log->record("Engine work failed: " + errorDescription(std::current_exception()),
                                LogCategory::engine);
    }
    self->finish();
}

void EngineTask::finish()
{
    m_ended = true;
    // The body's captures go now and the holder once the waiters have
    // resumed: what they held must not outlive the end (an engine holds its
    // tasks in turn, so holding on would keep both for ever).
    m_body = nullptr;
    const std::shared_ptr<const void> holder = std::exchange(m_holder, nullptr);
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto handle : waiting)
        handle.resume();
}

QCoro::Task<void> EngineTask::ended()
{
    // Held, so a waiter resumed by the end keeps the task it awaited.
    const auto self = shared_from_this();
    co_await EndAwaiter{*self};
}

namespace {

// Never read: as a parameter it lives in the coroutine's frame, so what it
// holds stays until the work has ended.
QCoro::Task<void> runWhileHeld([[maybe_unused]] std::shared_ptr<const void> holder, QCoro::Task<void> work)
{
    co_await std::move(work);
}

} // namespace

void startHeld(std::shared_ptr<const void> holder, QCoro::Task<void> work, std::shared_ptr<AppLog> log)
{
    startDetached(runWhileHeld(std::move(holder), std::move(work)), std::move(log));
}

void EngineWork::add(std::shared_ptr<EngineTask> task)
{
    std::erase_if(m_tasks, [](const auto &kept) { return kept->hasEnded(); });
    m_tasks.push_back(std::move(task));
}

std::vector<std::shared_ptr<EngineTask>> EngineWork::running()
{
    std::erase_if(m_tasks, [](const auto &kept) { return kept->hasEnded(); });
    return m_tasks;
}

} // namespace quorl
