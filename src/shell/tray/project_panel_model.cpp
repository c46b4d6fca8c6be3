#include "shell/tray/project_panel_model.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/workspace_section.h"
#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/project_store.h"

#include <QPointer>

#include <map>
#include <string>

namespace quorl {
namespace fs = std::filesystem;

namespace {

QCoro::Task<int> panelRecordNeedsYou(std::shared_ptr<ProjectStore> store, std::shared_ptr<AppLog> log)
{
    auto reading = LifecycleOverview::needsYouRows(std::move(store), std::move(log));
    const std::vector<NeedsYouRow> rows = co_await std::move(reading);
    co_return int(rows.size());
}

} // namespace

ProjectPanelModel::ProjectPanelModel(AppModel &root, NeedsYouCount needsYou, QObject *parent)
    : ObservableModel(parent), m_root(root), m_needsYou(std::move(needsYou))
{
    if (!m_needsYou) {
        std::shared_ptr<AppLog> log = root.sharedLog();
        m_needsYou = [log](std::shared_ptr<ProjectStore> store) { return panelRecordNeedsYou(std::move(store), log); };
    }
}

ProjectPanelModel::~ProjectPanelModel() = default;

void ProjectPanelModel::start()
{
    if (m_timer.isActive())
        return;
    scheduleTick();
    QPointer<ProjectPanelModel> self(this);
    m_recordChanges = m_root.services().hub.subscribe(std::string(ProjectStore::didChange), [self](QObject *) {
        if (self)
            self->refresh();
    });
    refresh();
}

void ProjectPanelModel::scheduleTick()
{
    QPointer<ProjectPanelModel> self(this);
    m_timer = m_root.services().clock.schedule(refreshInterval, [self] {
        if (!self)
            return;
        self->scheduleTick();
        self->refresh();
    });
}

void ProjectPanelModel::stop()
{
    m_timer.cancel();
    m_recordChanges.reset();
}

void ProjectPanelModel::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    // The sessions' records are held while they are read, so a project
    // closing meanwhile cannot take its record from under the read.
    std::vector<std::shared_ptr<ProjectStore>> stores;
    std::vector<std::string> paths;
    for (AppModel *model : m_root.panelSessions()) {
        if (!model->project() || !model->record())
            continue;
        stores.push_back(model->record());
        paths.push_back(model->project()->string());
    }
    startDetached(counts(this, m_needsYou, std::move(stores), std::move(paths)), m_root.sharedLog());
}

QCoro::Task<void> ProjectPanelModel::counts(QPointer<ProjectPanelModel> self, NeedsYouCount count,
                                            std::vector<std::shared_ptr<ProjectStore>> stores,
                                            std::vector<std::string> paths)
{
    std::map<std::string, int> inputs;
    for (std::size_t index = 0; index < stores.size(); ++index) {
        try {
            auto reading = count(stores[index]);
            inputs[paths[index]] = co_await std::move(reading);
        } catch (...) {
            inputs[paths[index]] = 1;
        }
        if (!self)
            co_return;
    }
    self->counted(inputs);
}

void ProjectPanelModel::counted(const std::map<std::string, int> &inputs)
{
    // Taken anew: a model opened meanwhile gets its row now and its count
    // with the next refresh.
    ProjectPanelState next = ProjectPanelState::derive(m_root.panelSessions(), inputs);
    if (next != m_state)
        assign(m_state, std::move(next));
    m_refreshing = false;
}

void ProjectPanelModel::open(const ProjectPanelState::Row &row)
{
    if (row.conversation) {
        m_root.focusConversation(*row.conversation);
        return;
    }
    if (row.waiting)
        if (AppModel *session = m_root.session(fs::path(row.path)))
            session->navigate(WorkspaceSection::home);
    m_root.focusProject(row.path);
}

} // namespace quorl
