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

WindowFitting::WindowFitting(Clock &clock, Decorations decorations, QObject *parent)
    : QObject(parent), m_clock(clock),
      m_decorations(decorations ? std::move(decorations) : Decorations(reportedDecorations))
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
    // The window manager's answers arrive as the window is placed and drawn;
    // once hidden, the window is the person's.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
    case QEvent::Hide:
        if (!m_settling.empty())
            if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                placed(*window, event->type());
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
    fitWindowToScreen(window, window.size(), m_decorations(window));
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint))
        m_settling.push_back({&window, m_clock.now() + settling});
}

void WindowFitting::placed(QWidget &window, QEvent::Type event)
{
    const Date now = m_clock.now();
    std::erase_if(m_settling, [now](const Settling &each) { return each.window.isNull() || each.until <= now; });
    const auto entry = std::find_if(m_settling.begin(), m_settling.end(),
                                    [&window](const Settling &each) { return each.window == &window; });
    if (entry == m_settling.end())
        return;
    // What the person did with the window stands.
    if (event == QEvent::Hide || window.isMaximized() || window.isFullScreen()) {
        m_settling.erase(entry);
        return;
    }
    // A frame inside the area stays where the desktop put it; one that runs
    // past the edge is brought inside, each time the desktop puts it so.
    fitWindowToScreen(window, window.size(), m_decorations(window), true);
}

} // namespace quorl
