#pragma once

#include "lifecycle/engine/gates/gate_outcome.h"
#include "record/types/gate_run.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace quorl {

class EngineTask;

// The background work of one gate run: cancel it, or await its outcome.
class GateTask {
public:
    void cancel();
    bool hasEnded() const;
    // Returns once the run's work has ended: its outcome, or rethrows what
    // ended it.
    QCoro::Task<GateOutcome> outcome() const;
    const std::shared_ptr<EngineTask> &task() const { return m_task; }

    // Set by the engine as the work starts, and by the work as it ends.
    void started(std::shared_ptr<EngineTask> task) { m_task = std::move(task); }
    void finished(GateOutcome outcome) { m_outcome = std::move(outcome); }
    void failed(std::exception_ptr error) { m_error = std::move(error); }

private:
    std::shared_ptr<EngineTask> m_task;
    std::optional<GateOutcome> m_outcome;
    std::exception_ptr m_error;
};

// A gate that has started: its run as recorded at the start, unfinished,
// and the work that ends with the gate's outcome.
struct StartedGate {
    GateRun run;
    std::shared_ptr<GateTask> outcome;
};

} // namespace quorl
