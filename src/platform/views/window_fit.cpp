#include "platform/views/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace quorl {

QRect fittedWindowFrame(QSize wanted, QPoint at, const QRect &area)
{
    const QSize size = wanted.boundedTo(area.size());
    const int left = std::clamp(at.x(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(at.y(), area.top(), area.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

namespace {

QScreen *screenOf(const QWidget &window)
{
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

QSize leastFitting(QSize least, const QRect &area, QSize decorations)
{
    return least.boundedTo(area.size() - decorations).expandedTo(QSize(0, 0));
}

} // namespace

void fitWindowToScreen(QWidget &window, QSize wanted, QMargins frame, bool placed)
{
    QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QSize decorations(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect area = screen->availableGeometry();
    window.setMinimumSize(leastFitting(window.minimumSize(), area, decorations));
    const QPoint at = window.frameGeometry().topLeft();
    const QRect fitted = fittedWindowFrame(wanted + decorations, at, area);
    window.resize(fitted.size() - decorations);
    // A window at its own size is left to the desktop's placement; one as
    // large as the area, or placed past its edge, is put inside it.
    if (fitted.size() != wanted + decorations || (placed && fitted.topLeft() != at))
        window.move(fitted.topLeft());
}

void setLeastWindowSize(QWidget &window, QSize least)
{
    QScreen *screen = screenOf(window);
    if (!screen) {
        window.setMinimumSize(least);
        return;
    }
    // The decorations the desktop has put around it; none before it shows,
    // when the fitting at its showing counts them.
    const QSize decorations = window.isVisible() ? window.frameGeometry().size() - window.size() : QSize(0, 0);
    window.setMinimumSize(leastFitting(least, screen->availableGeometry(), decorations));
}

QScrollArea *scrolledWhereItDoesNotFit(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("windowScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A way to reach the content's parts, not a stop of the Tab order.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content draws its own ground; the area adds none of its own.
    scroll->setBackgroundRole(content->backgroundRole());
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace quorl
