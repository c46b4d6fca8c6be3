#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace quorl {

class TerminalPane;
class TerminalSession;

// A shared terminal window's content: the session's pane above a bar with
// the folder it started in, "Running" or its title after the exit, and
// Stop.
class TerminalWindowContent final : public QWidget {
    Q_OBJECT
public:
    explicit TerminalWindowContent(std::shared_ptr<TerminalSession> session, QWidget *parent = nullptr);

    TerminalPane &pane() const { return *m_pane; }
    QString status() const;
    QPushButton &stopButton() const { return *m_stop; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void elideFolder();

    std::shared_ptr<TerminalSession> m_session;
    TerminalPane *m_pane;
    QLabel *m_folder;
    QLabel *m_status;
    QPushButton *m_stop;
};

} // namespace quorl
