#include "workspace/views/terminal_window.h"

#include "workspace/terminal_presentation.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_window_content.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace quorl {

TerminalWindow::TerminalWindow(SharedTerminalWindow &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(&controller),
      m_content(new TerminalWindowContent(controller.session(), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(controller.title()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    setFocusProxy(m_content);
    resize(contentSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), contentSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    connect(&controller, &SharedTerminalWindow::shown, this, &TerminalWindow::showAgain);
    connect(&controller, &SharedTerminalWindow::titleChanged, this, [this] {
        if (m_controller)
            setWindowTitle(QString::fromStdString(m_controller->title()));
    });
    connect(&controller, &SharedTerminalWindow::closing, this, &TerminalWindow::closedByModel);
    connect(&controller, &QObject::destroyed, this, &TerminalWindow::closedByModel);
}

TerminalWindow::~TerminalWindow() = default;

void TerminalWindow::showAgain()
{
    show();
    raise();
    activateWindow();
    // What is typed next goes to the shell, not to a button of the bar.
    if (m_content)
        m_content->setFocus(Qt::ActiveWindowFocusReason);
}

void TerminalWindow::closedByModel()
{
    if (m_closing)
        return;
    m_controller.clear();
    close();
}

void TerminalWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        return;
    m_closing = true;
    // The pane leaves the session before the model lets the window go.
    delete m_content;
    m_content = nullptr;
    if (const QPointer<SharedTerminalWindow> controller = m_controller; controller)
        controller->close();
    event->accept();
}

void TerminalWindow::presentFor(TerminalPresentation &shared)
{
    shared.presentTerminalWindow = [](SharedTerminalWindow &controller) { new TerminalWindow(controller); };
    shared.beep = [] { QApplication::beep(); };
}

} // namespace quorl
