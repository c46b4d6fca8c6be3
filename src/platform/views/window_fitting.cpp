#include "platform/views/window_fitting.h"

#include "platform/views/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quorl {

namespace {

// Set on a window once it has been fitted: a window the person hides and
// shows again is not sized afresh.
constexpr const char *fittedProperty = "quorlWindowFitted";

QMargins reportedDecorations(const QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

bool placedByItsOwner(const QWidget &widget)
{
    switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        return false;
    default:
        return true;
    }
}

} // namespace

WindowFitting::WindowFitting(Decorations decorations, QObject *parent)
    : QObject(parent), m_decorations(decorations ? std::move(decorations) : Decorations(reportedDecorations))
{
    qApp->installEventFilter(this);
}

WindowFitting::~WindowFitting()
{
    qApp->removeEventFilter(this);
}

bool WindowFitting::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
            shown(*window);
        break;
    // The window manager's answer arrives as the window is placed and drawn;
    // once hidden, the window is the person's.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
    case QEvent::Hide:
        if (!m_awaitingFrame.empty())
            if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                decorated(*window, event->type());
        break;
    default:
        break;
    }
    return false;
}

void WindowFitting::shown(QWidget &window)
{
    if (placedByItsOwner(window) || window.property(fittedProperty).toBool())
        return;
    window.setProperty(fittedProperty, true);
    const QMargins frame = m_decorations(window);
    fitWindowToScreen(window, window.size(), frame);
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint))
        m_awaitingFrame.push_back({&window, frame});
}

void WindowFitting::decorated(QWidget &window, QEvent::Type event)
{
    const bool hidden = event == QEvent::Hide;
    std::erase_if(m_awaitingFrame, [](const Shown &shown) { return shown.window.isNull(); });
    const auto shown = std::find_if(m_awaitingFrame.begin(), m_awaitingFrame.end(),
                                    [&window](const Shown &each) { return each.window == &window; });
    if (shown == m_awaitingFrame.end())
        return;
    // What the person did with the window since stands.
    if (hidden || window.isMaximized() || window.isFullScreen()) {
        m_awaitingFrame.erase(shown);
        return;
    }
    const QMargins frame = m_decorations(window);
    // Framed as counted, the window waits for its placing; once placed it
    // is the person's.
    if (frame == shown->counted && (event != QEvent::Move || frame.isNull()))
        return;
    m_awaitingFrame.erase(shown);
    fitWindowToScreen(window, window.size(), frame, true);
}

} // namespace quorl
