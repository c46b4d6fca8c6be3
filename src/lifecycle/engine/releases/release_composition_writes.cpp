#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/project_store.h"
#include "record/releases/release_composition_operations.h"

namespace quorl {

QCoro::Task<QUuid> LifecycleEngine::newRelease(ReleaseKind kind, std::vector<QUuid> epics)
{
    auto creating = m_store->perform(
        [kind, epics](StoreSession &session) { return createRelease(session, kind, epics).id; });
    const QUuid made = co_await std::move(creating);
    stretches().reloadSoon();
    co_return made;
}

QCoro::Task<void> LifecycleEngine::changeReleases(std::function<void(StoreSession &)> change)
{
    auto writing = m_store->perform([change](StoreSession &session) { change(session); });
    co_await std::move(writing);
    stretches().reloadSoon();
}

} // namespace quorl
