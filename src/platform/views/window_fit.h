#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace quorl {

// Where a window about to open at `wanted` stands in a screen's free area
// (the screen less its panels): at `wanted` and where `at` puts it when the
// area holds it there, else at the largest size the area holds, moved by
// the least that brings it inside.
QRect fittedWindowFrame(QSize wanted, QPoint at, const QRect &area);

// Sizes a window as `fittedWindowFrame` says for the free area of its
// screen, its decorations `frame` counted, and lowers its minimum size to
// what that area holds. Before the desktop has placed it, it is placed
// only where it had to shrink; once `placed`, also where it stands past
// the area's edge, as a title bar reported after the placing makes it do.
// Nothing without a screen.
void fitWindowToScreen(QWidget &window, QSize wanted, QMargins frame, bool placed = false);

// Gives a window the least size `least`, as far as the free area of the
// screen it is on holds it beside its decorations: a window that must be
// larger than its screen cannot be brought whole into sight, so its parts
// past the edge would be out of reach.
void setLeastWindowSize(QWidget &window, QSize least);

// Holds a window's content that has a least size of its own: at the
// window's size where that is at least the content's least size, and
// scrolled, at its least size, in a window its screen keeps smaller, so
// that every part of it can still be reached.
QScrollArea *scrolledWhereItDoesNotFit(QWidget *content, QWidget *parent = nullptr);

} // namespace quorl
