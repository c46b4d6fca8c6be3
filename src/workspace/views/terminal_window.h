#pragma once

#include <QPointer>
#include <QWidget>

namespace quorl {

struct TerminalPresentation;
class SharedTerminalWindow;
class TerminalWindowContent;

// The window of one shared terminal: 850 × 480, centred, its content the
// session's pane and bar. Closing it takes the content down first, so the
// pane leaves the session, then tells the model; the session runs on. When
// the model closes the window, it goes.
class TerminalWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize{850, 480};

    explicit TerminalWindow(SharedTerminalWindow &controller, QWidget *parent = nullptr);
    ~TerminalWindow() override;

    TerminalWindowContent *content() const { return m_content; }

    // Makes a window for every shared terminal the model shows from now on,
    // and lets a terminal's bell beep.
    static void presentFor(TerminalPresentation &shared);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showAgain();
    void closedByModel();

    QPointer<SharedTerminalWindow> m_controller;
    TerminalWindowContent *m_content;
    bool m_closing = false;
};

} // namespace quorl
