#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/rpc/agent_tool_call.h"
#include "core/time/date.h"
#include "record/setup/finding.h"
#include "record/setup/setup_part.h"
#include "record/types/token_count.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class AppModel;

// A project's work queue, as far as the application model drives it. It is
// owned shared: each of its passes holds it for its whole length.
class QueueHooks : public std::enable_shared_from_this<QueueHooks> {
public:
    virtual ~QueueHooks() = default;
    // Cancels its timer, drops its record observer and forgets its engine.
    virtual void stop() = 0;
    // Asks it to look again soon; pokes close together count as one.
    virtual void poke() = 0;
};

// A project's lifecycle engine: the handler of its agents' tool calls.
// The model holds it shared, so the page actions it hands out keep it
// alive through an action that outlasts the record it was built for.
class EngineHooks : public AgentToolHandler, public std::enable_shared_from_this<EngineHooks> {
public:
    // Starts its background work, once, after it is installed.
    virtual void start() = 0;
    // Ends its background work and cancels the work it has in flight.
    virtual void stop() = 0;
    virtual std::size_t runningGateTasks() const = 0;
    virtual std::size_t runningSurfaceTasks() const = 0;
    // Runs the setup checks of the engine's project, the parts asked for
    // included, and publishes the setup state while the engine's record is
    // its model's; gives the unsettled setup findings. The task keeps what
    // it needs, since a rewire may replace the engine while it runs.
    virtual QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart> requested) = 0;
    // Records that the project does without one part of setup; an engine
    // without a record to write it to refuses.
    virtual QCoro::Task<void> dismissSetup(SetupPart part);
    // Adds the tokens an agent reported to the conversation's open stretch.
    virtual void recordTokens(const TokenCount &tokens, const QUuid &conversation, Date at) = 0;
    // The page actions the engine carries out; none from an engine that
    // offers none.
    virtual std::shared_ptr<LifecycleActing> pageActions() { return nullptr; }
    // Why the record closed the environment whose folder this was, as a
    // sentence; none when the record knows of no closed environment there.
    virtual QCoro::Task<std::optional<std::string>> closedEnvironment(std::filesystem::path folder);
};

// Builds the engine and the queue of a model whose record just opened.
// Without one (the engine is not part of every build) a model with a record
// has no tool handler.
class LifecycleWiring {
public:
    virtual ~LifecycleWiring() = default;
    virtual std::shared_ptr<EngineHooks> makeEngine(AppModel &model) = 0;
    // The queue comes started.
    virtual std::shared_ptr<QueueHooks> makeQueue(AppModel &model, EngineHooks &engine) = 0;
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
