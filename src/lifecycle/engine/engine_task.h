#pragma once

#include "core/processes/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class AppLog;

// A piece of the engine's work in flight (a gate run, surface work, a
// release start, housekeeping): a main-thread task that can be cancelled
// and whose end can be awaited. The task ends by itself; cancelling asks it
// to stop at its next check of the token.
class EngineTask : public std::enable_shared_from_this<EngineTask> {
public:
    using Body = std::function<QCoro::Task<void>(CancellationToken)>;

    // Starts `body` at once, holding `holder` (the engine or queue whose
    // members the body runs) until the body has ended, so what it resumes
    // in is there whoever else lets go of it meanwhile. What it throws,
    // cancellation aside, goes to the log.
    static std::shared_ptr<EngineTask> start(std::shared_ptr<const void> holder, Body body,
                                             std::shared_ptr<AppLog> log = nullptr);
    ~EngineTask();

    void cancel() { m_cancellation.cancel(); }
    bool isCancelled() const { return m_cancellation.token().isCancelled(); }
    bool hasEnded() const { return m_ended; }
    // Returns once the task has ended, at once when it already has.
    QCoro::Task<void> ended();

private:
    EngineTask(std::shared_ptr<const void> holder, Body body, std::shared_ptr<AppLog> log);
    static QCoro::Task<void> run(std::shared_ptr<EngineTask> self);
    void finish();

    struct EndAwaiter;

    std::shared_ptr<const void> m_holder;
    Body m_body;
    std::shared_ptr<AppLog> m_log;
    CancellationSource m_cancellation;
    bool m_ended = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// Runs `work`, a coroutine of `holder`'s already begun, to its end without
// anyone awaiting it, holding `holder` all the while; what it throws goes
// to the log.
void startHeld(std::shared_ptr<const void> holder, QCoro::Task<void> work, std::shared_ptr<AppLog> log = nullptr);

// The work of a session's engines, shared by each engine the session builds
// in turn, so that a new engine can wait for what its predecessors still run
// before it settles the record.
class EngineWork {
public:
    void add(std::shared_ptr<EngineTask> task);
    // The tasks that have not ended yet.
    std::vector<std::shared_ptr<EngineTask>> running();

private:
    std::vector<std::shared_ptr<EngineTask>> m_tasks;
};

} // namespace quorl
