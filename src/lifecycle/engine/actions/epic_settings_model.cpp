#include "lifecycle/engine/actions/epic_settings_model.h"

#include "app/model/app_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/epic_field_operations.h"
#include "record/project_store.h"
#include "record/store_operations.h"

namespace quorl {

EpicSettingsModel::EpicSettingsModel(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid epicID,
                                     std::function<void()> close, QObject *parent, Read read)
    : ObservableModel(parent), m_model(model), m_store(std::move(store)), m_epicID(epicID), m_close(std::move(close)),
      m_read(std::move(read))
{
}

EpicSettingsModel::~EpicSettingsModel() = default;

QCoro::Task<void> EpicSettingsModel::follow(std::shared_ptr<const WorkSnapshot> snapshot)
{
    return following(this, std::move(snapshot));
}

QCoro::Task<void> EpicSettingsModel::load()
{
    return loading(this);
}

QCoro::Task<void> EpicSettingsModel::following(
    QPointer<EpicSettingsModel> self, std::shared_ptr<const WorkSnapshot> snapshot)
{
    if (self->m_followed && sameSnapshot(self->m_followed, snapshot))
        co_return;
    self->m_followed = std::move(snapshot);
    auto loaded = loading(self);
    co_await std::move(loaded);
}

QCoro::Task<void> EpicSettingsModel::loading(QPointer<EpicSettingsModel> self)
{
    const std::int64_t own = ++self->m_reads;
    const std::shared_ptr<ProjectStore> store = self->m_store;
    std::optional<Epic> read;
    std::optional<std::string> failure;
    try {
        auto reading = self->m_read ? self->m_read(store, self->m_epicID) : store->fetch<Epic>(self->m_epicID);
        read = co_await std::move(reading);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self || self->m_reads != own)
        co_return;
    if (failure) {
        self->setError(std::move(failure));
        co_return;
    }
    self->assign(self->m_epic, std::move(read));
}

QCoro::Task<void> EpicSettingsModel::save(std::function<void(Epic &)> set, std::function<void(Epic &)> restore)
{
    if (m_epic) {
        Epic shown = *m_epic;
        set(shown);
        assign(m_epic, std::optional<Epic>(std::move(shown)));
    }
    return saved(QPointer<EpicSettingsModel>(this), QPointer<AppModel>(&m_model), m_store, m_epicID, std::move(set),
                 std::move(restore));
}

QCoro::Task<void> EpicSettingsModel::saved(QPointer<EpicSettingsModel> pane, QPointer<AppModel> model,
                                           std::shared_ptr<ProjectStore> store, QUuid epicID,
                                           std::function<void(Epic &)> set, std::function<void(Epic &)> restore)
{
    std::optional<std::string> failure;
    try {
        // With the engine an equal value is no change: nothing is written
        // and the stretch keeper is not asked to reload. The engine is held
        // while the write waits.
        const std::shared_ptr<LifecycleEngine> engine =
            model ? std::dynamic_pointer_cast<LifecycleEngine>(model->engine()) : nullptr;
        const std::shared_ptr<ProjectStore> on = engine ? engine->store() : store;
        const bool compared = engine != nullptr;
        auto writing = on->perform([epicID, set, compared](StoreSession &session) {
            return setEpicField(session, epicID, set, compared);
        });
        const bool written = co_await std::move(writing);
        if (engine && engine->isOpen() && written)
            engine->stretches().reloadSoon();
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!pane)
        co_return;
    if (failure && restore && pane->m_epic) {
        Epic shown = *pane->m_epic;
        restore(shown);
        pane->assign(pane->m_epic, std::optional<Epic>(std::move(shown)));
    }
    pane->setError(std::move(failure));
}

void EpicSettingsModel::askToDelete()
{
    assign(m_deleting, true);
}

void EpicSettingsModel::cancelDeletion()
{
    assign(m_deleting, false);
}

QCoro::Task<void> EpicSettingsModel::confirmDeletion()
{
    return confirmingDeletion(this);
}

QCoro::Task<void> EpicSettingsModel::confirmingDeletion(QPointer<EpicSettingsModel> self)
{
    self->assign(self->m_deleting, false);
    std::optional<std::string> failure;
    try {
        const std::shared_ptr<LifecycleActing> actions = self->m_model.actions();
        auto deleting = actions->deleteEpic(self->m_epicID);
        co_await std::move(deleting);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        self->setError(std::move(failure));
        co_return;
    }
    if (!self->m_closed && self->m_close) {
        self->m_closed = true;
        self->m_close();
    }
}

void EpicSettingsModel::setError(std::optional<std::string> error)
{
    assign(m_error, std::move(error));
}

} // namespace quorl
