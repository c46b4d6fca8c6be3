#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorl {

// Where a window about to open at `wanted` stands in a screen's free area
// (the screen less its panels): at `wanted` and where `at` puts it when the
// area holds it there, else at the largest size the area holds, moved by
// the least that brings it inside.
QRect fittedWindowFrame(QSize wanted, QPoint at, const QRect &area);

// Sizes a window as `fittedWindowFrame` says for the free area of its
// screen, its decorations `frame` counted, placing it only where it had to
// shrink, and lowers its minimum size to what that area holds. Nothing
// without a screen.
void fitWindowToScreen(QWidget &window, QSize wanted, QMargins frame);

} // namespace quorl
