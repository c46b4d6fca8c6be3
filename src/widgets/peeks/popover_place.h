#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace quorl {

// What holds a popover opened from `anchor`, in global coordinates: the
// area of the anchor's window and the free area of its screen (none without
// a screen).
struct PopoverBounds {
    QRect window;
    QRect screen;
};
PopoverBounds popoverBounds(const QWidget &anchor);

// Where a popover that would stand at `wanted` (global) is shown. It slides
// only `along` the edge of its anchor, so that it still stands off the
// anchor and an arrow on it still reaches the anchor: by the least that
// brings it inside `window`, the area of the window it opens from, where it
// fits there, and in any case inside `screen`, that screen's free area,
// keeping to the area's leading edge when it is larger. An empty area
// bounds nothing.
QPoint popoverPlace(const QRect &wanted, const QRect &window, const QRect &screen, Qt::Orientation along);

// Shows `popover`, at its size, above or under `anchor` at `wanted`
// (global), slid along the anchor's edge where the anchor's window or its
// screen would not hold it there: never over the anchor.
void showPopoverBeyond(QWidget &popover, const QWidget &anchor, QPoint wanted);

// Shows `popover`, sized to its content, `gap` pixels under `anchor` with
// its left edge on the anchor's, slid along the anchor's bottom edge where
// its window or its screen would not hold it so.
void showPopoverUnder(QWidget &popover, const QWidget &anchor, int gap);

} // namespace quorl
