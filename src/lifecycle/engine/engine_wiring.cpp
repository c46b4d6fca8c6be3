#include "lifecycle/engine/engine_wiring.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "lifecycle/engine/environments/services_monitor.h"
#include "app/model/app_services.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "workspace/environment_disk.h"
#include "workspace/workspace_worktrees.h"
#include "workspace/worktree_operations.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

EngineWiring::EngineWiring() = default;

EngineWiring::~EngineWiring() = default;

std::shared_ptr<EngineHooks> EngineWiring::makeEngine(AppModel &model)
{
    if (!model.record() || !model.project())
        return nullptr;
    auto engine = build(model.record(), model, workOf(model));
    engine->setStretches(makeStretches(*engine));
    if (!m_servicesMonitor)
        m_servicesMonitor = std::make_shared<ServicesMonitor>(model.services().clock);
    engine->setServicesMonitor(m_servicesMonitor);
    engine->setGovernance(model.services().governance);
    return engine;
}

std::shared_ptr<QueueHooks> EngineWiring::makeQueue(AppModel &, EngineHooks &engine)
{
    auto *lifecycle = dynamic_cast<LifecycleEngine *>(&engine);
    if (!lifecycle)
        return nullptr;
    auto queue = std::make_shared<LifecycleQueue>(*lifecycle);
    queue->start();
    return queue;
}

std::shared_ptr<LifecycleEngine> EngineWiring::build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                                     std::shared_ptr<EngineWork> carried)
{
    const fs::path project = worktree_operations::standardized(*model.project());
    return std::make_shared<LifecycleEngine>(std::move(store), project, &model, WorkspaceWorktrees::shared(),
                                             [project] { return EnvironmentsSnapshot::freeKB(project); },
                                             std::move(carried));
}

std::unique_ptr<StretchKeeping> EngineWiring::makeStretches(LifecycleEngine &engine)
{
    return std::make_unique<LifecycleStretches>(engine);
}

std::shared_ptr<EngineWork> EngineWiring::workOf(AppModel &model)
{
    std::erase_if(m_work, [](const auto &entry) { return entry.first.isNull(); });
    const auto found = std::find_if(m_work.begin(), m_work.end(),
                                    [&](const auto &entry) { return entry.first.data() == &model; });
    if (found != m_work.end())
        return found->second;
    auto work = std::make_shared<EngineWork>();
    m_work.emplace_back(QPointer<AppModel>(&model), work);
    return work;
}

} // namespace quorl
