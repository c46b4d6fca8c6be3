#include "lifecycle/engine/snapshot/work_board_model.h"

#include "app/app_log.h"
#include "project/project_queue_settings.h"
#include "record/project_store.h"

namespace quorl {

namespace {

QCoro::Task<WorkBoardSnapshot> boardSnapshot(std::shared_ptr<ProjectStore> store, Date now,
                                             std::optional<std::string> tonightAt, std::shared_ptr<AppLog> log)
{
    auto loading = WorkSnapshot::load(std::move(store), now, std::move(tonightAt), log);
    WorkSnapshot snapshot = co_await std::move(loading);
    co_return WorkBoardSnapshot{std::move(snapshot)};
}

} // namespace

WorkBoardModel::WorkBoardModel(Clock &clock, NotificationHub &hub, std::shared_ptr<AppLog> log)
    : m_loader(clock), m_reload(clock, hub, [this] { return load(m_store.lock(), m_project); }), m_log(std::move(log))
{
}

WorkBoardModel::~WorkBoardModel() = default;

QCoro::Task<void> WorkBoardModel::load(std::shared_ptr<ProjectStore> store,
                                       std::optional<std::filesystem::path> project)
{
    // The settings are read when the read starts, so a file that cannot be
    // read fails this load before any snapshot is built.
    LifecycleLoader<WorkBoardSnapshot>::Reader reader = [project, log = m_log](std::shared_ptr<ProjectStore> from,
                                                                              Date now) {
        std::optional<std::string> tonightAt;
        if (project)
            tonightAt = ProjectQueueSettings::load(*project).tonightAt;
        return boardSnapshot(std::move(from), now, std::move(tonightAt), log);
    };
    return m_loader.load(std::move(store), std::move(reader));
}

void WorkBoardModel::shown(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project)
{
    // Shown again over the same record, the rhythm goes on undisturbed.
    if (m_reload.running() && store == m_store.lock())
        return;
    m_store = store;
    m_project = std::move(project);
    m_reload.setStore(std::move(store));
}

void WorkBoardModel::hidden()
{
    m_reload.stop();
}

} // namespace quorl
