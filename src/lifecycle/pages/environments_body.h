#pragma once

#include "lifecycle/pages/environments_window_state.h"

#include <QTimeZone>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class LifecycleTable;
class ThemedLabel;

// The scrolling body of a loaded Environments window: the message line, the
// figure boxes, the environment table, the disk section and the commands
// section with its editor. Each state is drawn into the same widgets, so
// the scroll position, the table's hover and what is being typed stay.
class EnvironmentsBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *placeholder = "scripts/env-up.sh $QUORL_ENV_INDEX";
    static constexpr const char *editHelp = "Edit the setup and stop commands";
    static constexpr const char *measuringText = "Measuring disk…";

    EnvironmentsBody(EnvironmentsWindowActions actions, QTimeZone zone, QWidget *parent = nullptr);
    ~EnvironmentsBody() override;

    // `state` holds a snapshot.
    void present(const EnvironmentsWindowState &state);

    ThemedLabel *message() const { return m_message; }
    LifecycleTable *table() const { return m_table; }
    QLineEdit *setupField() const { return m_setup; }
    QLineEdit *stopField() const { return m_stop; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void presentFigures(const EnvironmentsSnapshot &snapshot);
    void presentRows(const EnvironmentsSnapshot &snapshot);
    void presentDisk(const EnvironmentsWindowState &state);
    void presentCommands(const EnvironmentsWindowState &state);
    void fillCommands(QWidget *content);
    QWidget *commandsRow(const EnvironmentsSnapshot &snapshot);
    QWidget *editor(const ProjectQueueSettings &editing);
    QLineEdit *commandField(const std::optional<std::string> &command, QWidget *parent);
    void typed();

    EnvironmentsWindowActions m_actions;
    QTimeZone m_zone;
    QVBoxLayout *m_column;
    ThemedLabel *m_message;
    QWidget *m_figures = nullptr;
    LifecycleTable *m_table;
    QWidget *m_disk = nullptr;
    QWidget *m_commands = nullptr;
    QPushButton *m_edit = nullptr;
    QLineEdit *m_setup = nullptr;
    QLineEdit *m_stop = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    // What the sections were last drawn from, so an unchanged one is left.
    std::optional<EnvironmentsWindowState> m_shown;
    std::shared_ptr<std::vector<EnvironmentsSnapshot::Row>> m_rows;
    // The settings the open editor changes; the fields write into it.
    std::optional<ProjectQueueSettings> m_editing;
};

} // namespace quorl
