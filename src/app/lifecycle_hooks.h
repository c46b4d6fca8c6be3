#pragma once

#include "core/agent_tool_call.h"
#include "record/finding.h"
#include "record/setup_part.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

namespace quorl {

class AppModel;

// A project's work queue, as far as the application model drives it.
class LifecycleQueue {
public:
    virtual ~LifecycleQueue() = default;
    // Cancels its timer, drops its record observer and forgets its engine.
    virtual void stop() = 0;
};

// A project's lifecycle engine: the handler of its agents' tool calls.
class LifecycleEngine : public AgentToolHandler {
public:
    // Stops the stretch keeper, the service watching and the housekeeping.
    virtual void stop() = 0;
    virtual std::size_t runningGateTasks() const = 0;
    virtual std::size_t runningSurfaceTasks() const = 0;
    // Runs the setup checks of the engine's project, the parts asked for
    // included, and publishes the setup state while the engine's record is
    // its model's; gives the unsettled setup findings. The task keeps what
    // it needs, since a rewire may replace the engine while it runs.
    virtual QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart> requested) = 0;
};

// Builds the engine and the queue of a model whose record just opened.
// Without one (the engine is not part of every build) a model with a record
// has no tool handler.
class LifecycleWiring {
public:
    virtual ~LifecycleWiring() = default;
    virtual std::unique_ptr<LifecycleEngine> makeEngine(AppModel &model) = 0;
    virtual std::unique_ptr<LifecycleQueue> makeQueue(AppModel &model, LifecycleEngine &engine) = 0;
};

// The child processes the workspace runner started, stopped together at
// quit.
class ChildProcessRegistry {
public:
    virtual ~ChildProcessRegistry() = default;
    // A terminate signal to every live process group, a kill after `grace`.
    virtual void stopAll(std::chrono::milliseconds grace) = 0;
};

} // namespace quorl
