#pragma once

#include <QWidget>

#include <memory>

namespace quorl {

class TerminalEmulatorView;
class TerminalSession;

// Shows one session for as long as the pane exists: its terminal view joins
// the session when the pane is made and leaves it when the pane goes. A
// pane never changes its session; showing another one takes a new pane.
class TerminalPane final : public QWidget {
    Q_OBJECT
public:
    explicit TerminalPane(std::shared_ptr<TerminalSession> session, QWidget *parent = nullptr);
    ~TerminalPane() override;

    const std::shared_ptr<TerminalSession> &session() const { return m_session; }
    TerminalEmulatorView &view() const { return *m_view; }

private:
    std::shared_ptr<TerminalSession> m_session;
    TerminalEmulatorView *m_view;
};

} // namespace quorl
