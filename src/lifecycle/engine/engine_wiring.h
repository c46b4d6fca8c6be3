#pragma once

#include "app/lifecycle_hooks.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class AppModel;
class EngineWork;
class LifecycleEngine;
class ProjectStore;
class ServicesMonitor;
class StretchKeeping;

// Builds each session's engine for the record it just opened: its store,
// its standardised project folder, the shared worktree runner, the free-disk
// probe of the project's volume and its stretch keeper. A session's engines
// share the work that outlives each of them.
class EngineWiring : public LifecycleWiring {
public:
    EngineWiring();
    ~EngineWiring() override;

    std::shared_ptr<EngineHooks> makeEngine(AppModel &model) override;
    // The session's work queue for the engine, started.
    std::shared_ptr<QueueHooks> makeQueue(AppModel &model, EngineHooks &engine) override;
    // The one service watcher of every engine this wiring builds, made on
    // the first session's clock; none before the first engine.
    const std::shared_ptr<ServicesMonitor> &servicesMonitor() const { return m_servicesMonitor; }

protected:
    virtual std::shared_ptr<LifecycleEngine> build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                                   std::shared_ptr<EngineWork> carried);
    virtual std::unique_ptr<StretchKeeping> makeStretches(LifecycleEngine &engine);

private:
    std::shared_ptr<EngineWork> workOf(AppModel &model);

    std::vector<std::pair<QPointer<AppModel>, std::shared_ptr<EngineWork>>> m_work;
    std::shared_ptr<ServicesMonitor> m_servicesMonitor;
};

} // namespace quorl
