#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "widgets/layout/queued_call.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class EpicSettingsModel;
class ProjectStore;
struct Epic;
template<typename T>
struct Binding;

// The Settings pane of an epic: whether the coordinator's plan changes wait
// for the person, whether a phase's tests hold up the next phase, after
// which epic's release it starts (before pick-up), and deleting the epic
// before its build starts. The epic window places it and hands it each new
// snapshot; a changed snapshot reads the epic again.
class EpicSettingsPane final : public QWidget {
    Q_OBJECT
public:
    EpicSettingsPane(AppModel &model, std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot,
        EpicEntry entry, std::function<void()> close, QWidget *parent = nullptr);
    ~EpicSettingsPane() override;

    // The window's newer snapshot and its entry of the epic.
    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry entry);

    EpicSettingsModel &model() const { return *m_settings; }
    // The epics "Starts after" offers after "Nothing": the others of the
    // snapshot, in its order, neither released nor set to run tonight.
    static std::vector<EpicEntry> startsAfterCandidates(const WorkSnapshot &snapshot, const EpicEntry &entry);

    QComboBox *startsAfter() const { return m_startsAfter; }
    QPushButton *deleteButton() const { return m_delete; }
    // While the deletion is being confirmed.
    QMessageBox *confirmation() const { return m_confirmation; }
    // The confirmation of deleting the epic of the title, not yet shown; its
    // "Delete epic" button is named "confirmDelete".
    static QMessageBox *confirmationDialog(const std::string &title, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template<typename T>
    Binding<T> binding(T Epic::*field);
    void redraw();
    QWidget *settingsColumn();
    QWidget *block(const QString &label, const QString &explanation, QWidget *control);
    QWidget *startsAfterControl();
    void followDeleting();

    std::unique_ptr<EpicSettingsModel> m_settings;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    EpicEntry m_entry;
    QVBoxLayout *m_column;
    QueuedCall m_redraw;
    QComboBox *m_startsAfter = nullptr;
    QPushButton *m_delete = nullptr;
    // Cleared when the dialog goes.
    QMessageBox *m_confirmation = nullptr;
};

} // namespace quorl
