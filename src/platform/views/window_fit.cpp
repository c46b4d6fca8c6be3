#include "platform/views/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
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

void fitWindowToScreen(QWidget &window, QSize wanted, QMargins frame)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize decorations(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect area = screen->availableGeometry();
    window.setMinimumSize(window.minimumSize().boundedTo(area.size() - decorations));
    const QRect fitted = fittedWindowFrame(wanted + decorations, window.frameGeometry().topLeft(), area);
    window.resize(fitted.size() - decorations);
    // A window at its own size is left to the desktop's placement; one as
    // large as the area is put inside it.
    if (fitted.size() != wanted + decorations)
        window.move(fitted.topLeft());
}

} // namespace quorl
