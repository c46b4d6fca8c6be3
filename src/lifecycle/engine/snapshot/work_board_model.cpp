#include "lifecycle/engine/snapshot/work_board_model.h"

#include "app/app_log.h"
#include "core/processes/background_work.h"
#include "lifecycle/engine/snapshot/work_board_shelf.h"
#include "project/project_queue_settings.h"
#include "record/project_store.h"

namespace quorl {

namespace {

// A board with no snapshot yet takes the one on the shelf where it still
// holds; every read goes on the shelf for the next board.
// The settings are read on a pool thread before the snapshot, so a file
// that cannot be read fails the load before any snapshot is built, and a
// slow disk never holds up the window.
QCoro::Task<WorkBoardSnapshot> boardSnapshot(std::shared_ptr<ProjectStore> store, Date now,
                                             std::optional<std::filesystem::path> project,
                                             std::shared_ptr<AppLog> log, bool first)
{
    std::optional<std::string> tonightAt;
    if (project) {
        auto settings = std::make_shared<std::optional<std::string>>();
        auto reading = runInBackground(
            [project = *project, settings] { *settings = ProjectQueueSettings::load(project).tonightAt; });
        try {
            co_await std::move(reading);
        } catch (...) {
            throw LifecycleReadIssue("The project's settings could not be read: "
                                     + errorDescription(std::current_exception()));
        }
        tonightAt = std::move(*settings);
    }
    std::optional<MarkedWorkSnapshot> earlier;
    if (first)
        earlier = WorkBoardShelf::offered(*store, now, tonightAt);
    auto loading = loadMarkedWorkSnapshot(store, now, std::move(tonightAt), std::move(log), std::move(earlier));
    MarkedWorkSnapshot read = co_await std::move(loading);
    WorkBoardShelf::put(*store, read);
    co_return WorkBoardSnapshot{std::move(read.work)};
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
    LifecycleLoader<WorkBoardSnapshot>::Reader reader = [project, log = m_log, first = !snapshot()](
                                                            std::shared_ptr<ProjectStore> from, Date now) {
        return boardSnapshot(std::move(from), now, project, log, first);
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
