#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class TerminalPane;
class TerminalSession;

// The project window's terminal under its page: a divider, a title row
// that pops the terminal out or hides it, and the session's terminal. It
// shows while the session has a terminal and asks for it to be shown;
// hiding leaves the terminal's process running, and the same terminal
// object keeps its pane, so it comes back as it was.
class WorkspaceTerminalArea final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPaneHeight = 140;
    static constexpr int idealPaneHeight = 200;
    static constexpr int maximumPaneHeight = 280;
    static constexpr const char *hideHelp = "Hide terminal; keep its process running";

    explicit WorkspaceTerminalArea(AppModel &model, QWidget *parent = nullptr);
    ~WorkspaceTerminalArea() override;

    TerminalPane *pane() const { return m_pane; }
    QPushButton *openSharedView() const { return m_openShared; }
    QPushButton *hideButton() const { return m_hide; }

    // Follows the session: shown or hidden, a new pane for a new terminal.
    void refresh();
    // Shows the session's terminal and puts the focus in it.
    void takeKeyboard();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPointer<AppModel> m_model;
    QPushButton *m_openShared;
    QPushButton *m_hide;
    QVBoxLayout *m_stack;
    TerminalPane *m_pane = nullptr;
    // The control outside the area that had the keyboard before the area
    // took it: it takes it back when the area closes with it.
    QPointer<QWidget> m_focusBefore;
};

} // namespace quorl
