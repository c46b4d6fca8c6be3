#pragma once

#include "app/model/observable_model.h"
#include "core/processes/cancellation_token.h"
#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/lifecycle_reload.h"
#include "platform/views/project_manager_action.h"
#include "project/project_queue_settings.h"
#include "workspace/environment_disk.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;

// What the Environments window shows and does, without its widgets: the
// snapshot through its loader, the disk breakdown of the largest
// environment, the isolation proof and the editor of the two commands.
// Main thread only.
class EnvironmentsWindowModel final : public ObservableModel {
public:
    EnvironmentsWindowModel(AppModel &model, Clock &clock, NotificationHub &hub, ProjectManagerAction ask);
    ~EnvironmentsWindowModel() override;

    LifecycleLoader<EnvironmentsSnapshot> &loader() { return m_loader; }
    const std::optional<EnvironmentDisk> &disk() const { return m_disk; }
    bool measuring() const { return m_measuring; }
    // Whether a reload is under way; the window keeps its last value meanwhile.
    bool reloading() const { return m_reloading > 0; }
    bool proving() const { return m_proving; }
    const std::optional<ProjectQueueSettings> &editing() const { return m_editing; }
    const std::optional<std::string> &error() const { return m_error; }

    // The window opened: reloads start and the disk is measured. A new
    // record is read and measured at once; hidden() ends the reloads and
    // a running measurement, silently.
    void shown();
    void recordChanged();
    void hidden();

    QCoro::Task<void> reload();
    QCoro::Task<void> measure();
    QCoro::Task<void> prove();
    QCoro::Task<void> edit();
    // What the person typed; an empty text is no command.
    void setEditing(ProjectQueueSettings settings);
    // Writes only the setup and stop commands, into the file as it is now,
    // so what another writer changed meanwhile stays.
    QCoro::Task<void> save();
    void cancel();

private:
    // The waits of reload, measure, prove, edit and save: each holds only
    // values and reaches the model through `self`, which a model gone
    // meanwhile leaves empty.
    static QCoro::Task<void> reloading(QPointer<EnvironmentsWindowModel> self);
    static QCoro::Task<void> measuring(QPointer<EnvironmentsWindowModel> self);
    static QCoro::Task<void> proving(QPointer<EnvironmentsWindowModel> self);
    static QCoro::Task<void> editing(QPointer<EnvironmentsWindowModel> self);
    static QCoro::Task<void> saving(QPointer<EnvironmentsWindowModel> self);
    void setError(std::optional<std::string> error) { assign(m_error, std::move(error)); }

    AppModel &m_model;
    ProjectManagerAction m_ask;
    LifecycleLoader<EnvironmentsSnapshot> m_loader;
    LifecycleReload m_reload;
    std::optional<EnvironmentDisk> m_disk;
    bool m_measuring = false;
    // Replaced at each show, so a measurement of an earlier showing ends
    // while a new one may run.
    std::shared_ptr<CancellationSource> m_measurement = std::make_shared<CancellationSource>();
    int m_reloading = 0;
    bool m_proving = false;
    std::optional<ProjectQueueSettings> m_editing;
    std::optional<std::string> m_error;
};

} // namespace quorl
