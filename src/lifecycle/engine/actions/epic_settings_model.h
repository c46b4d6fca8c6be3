#pragma once

#include "app/model/observable_model.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/types/epic.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ProjectStore;

// What an epic's Settings pane keeps: its own copy of the epic record, the
// sentence of the last failure and whether the deletion is being confirmed.
// A change of a setting shows in the copy at once and is saved in a task of
// its own; a failed save puts the field back, so the control never shows a
// value the record does not hold. Main thread only.
class EpicSettingsModel final : public ObservableModel {
    Q_OBJECT
public:
    using Read = std::function<QCoro::Task<std::optional<Epic>>(std::shared_ptr<ProjectStore>, QUuid)>;

    // `close` ends the hosting window; it is called once, after a deletion.
    // `read` stands in for the store's read of the live epic (the tests
    // hold reads back with it).
    EpicSettingsModel(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid epicID, std::function<void()> close,
                      QObject *parent = nullptr, Read read = {});
    ~EpicSettingsModel() override;

    const QUuid &epicID() const { return m_epicID; }
    const std::optional<Epic> &epic() const { return m_epic; }
    const std::optional<std::string> &error() const { return m_error; }
    bool deleting() const { return m_deleting; }

    // Reads the epic again for a snapshot unequal to the one followed last;
    // an equal one reads nothing.
    QCoro::Task<void> follow(std::shared_ptr<const WorkSnapshot> snapshot);
    // One read of the live epic. Only the newest read lands: an older one
    // that finishes later is dropped. A failure keeps the copy and sets the
    // error; a read never clears it.
    QCoro::Task<void> load();

    // Sets the field of the copy at once and saves it; the task ends with
    // the save.
    template<typename T>
    QCoro::Task<void> write(T Epic::*field, T value)
    {
        std::function<void(Epic &)> restore;
        if (m_epic)
            restore = [field, before = (*m_epic).*field](Epic &epic) { epic.*field = before; };
        return save([field, value](Epic &epic) { epic.*field = value; }, std::move(restore));
    }

    void askToDelete();
    void cancelDeletion();
    // Deletes through the page actions and closes the window; a refusal is
    // shown and the window stays.
    QCoro::Task<void> confirmDeletion();

private:
    static QCoro::Task<void> following(QPointer<EpicSettingsModel> self, std::shared_ptr<const WorkSnapshot> snapshot);
    static QCoro::Task<void> loading(QPointer<EpicSettingsModel> self);
    static QCoro::Task<void> confirmingDeletion(QPointer<EpicSettingsModel> self);
    QCoro::Task<void> save(std::function<void(Epic &)> set, std::function<void(Epic &)> restore);
    static QCoro::Task<void> saved(QPointer<EpicSettingsModel> pane, QPointer<AppModel> model,
                                   std::shared_ptr<ProjectStore> store, QUuid epicID,
                                   std::function<void(Epic &)> set, std::function<void(Epic &)> restore);
    void setError(std::optional<std::string> error);

    AppModel &m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_epicID;
    std::function<void()> m_close;
    Read m_read;
    std::optional<Epic> m_epic;
    std::optional<std::string> m_error;
    bool m_deleting = false;
    bool m_closed = false;
    std::shared_ptr<const WorkSnapshot> m_followed;
    std::int64_t m_reads = 0;
};

} // namespace quorl
