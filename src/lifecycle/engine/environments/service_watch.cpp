#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/time/clock.h"
#include "lifecycle/engine/environments/services_monitor.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/project_store.h"
#include "record/setup/service.h"
#include "workspace/service_liveness.h"

namespace quorl {

namespace {

using namespace std::chrono_literals;

bool pidGone(const Service &service)
{
    const std::int64_t pid = *service.pid;
    if (pid <= 0 || pid > INT32_MAX || !ServiceLiveness::alive(static_cast<pid_t>(pid)))
        return true;
    // A pid that now names a later process: the recorded one has ended.
    return ServiceLiveness::signalling(pid, service.updatedAt) == ServiceLiveness::Signalling::reused;
}

} // namespace

Clock &LifecycleEngine::clock() const
{
    if (AppModel *model = m_model.data())
        return model->services().clock;
    return SystemClock::shared();
}

QCoro::Task<std::vector<Service>> LifecycleEngine::markDeadServices(Date now)
{
    const EngineRecord store = m_store;
    std::vector<Service> marked;
    const std::vector<Service> running = co_await store->runningServices();
    for (const Service &service : running) {
        bool dead = false;
        if (service.pid) {
            dead = pidGone(service);
        } else {
            std::vector<std::int64_t> ports = service.portNumbers();
            // A server takes a while to listen; a young one is left alone.
            if (now - service.startedAt < 60s || ports.empty())
                continue;
            dead = !co_await ServiceLiveness::portsAnswer(std::move(ports));
        }
        if (dead)
            marked.push_back(co_await store->stopService(service.id));
    }
    if (!marked.empty())
        postServicesChanged();
    co_return marked;
}

} // namespace quorl
