#include "lifecycle/engine/releases/releases_board_model.h"

#include "record/project_store.h"

namespace quorl {

ReleasesBoardModel::ReleasesBoardModel(Clock &clock, NotificationHub &hub)
    : m_loader(clock), m_reload(clock, hub, [this] { return load(m_store.lock(), m_project); })
{
}

ReleasesBoardModel::~ReleasesBoardModel() = default;

QCoro::Task<void> ReleasesBoardModel::load(std::shared_ptr<ProjectStore> store,
                                           std::optional<std::filesystem::path> project)
{
    LifecycleLoader<ReleasesSnapshot>::Reader reader = [project](std::shared_ptr<ProjectStore> from, Date now) {
        return ReleasesSnapshot::load(std::move(from), project, now);
    };
    return m_loader.load(std::move(store), std::move(reader));
}

void ReleasesBoardModel::shown(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project)
{
    const bool another = !m_reload.running() || store != m_store.lock();
    if (!another)
        return;
    m_store = store;
    m_project = std::move(project);
    if (m_reload.running())
        m_reload.setStore(std::move(store));
    else
        m_reload.start(std::move(store));
}

void ReleasesBoardModel::hidden()
{
    m_reload.stop();
}

} // namespace quorl
