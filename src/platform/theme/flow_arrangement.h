#pragma once

#include <QPointF>
#include <QSizeF>

#include <span>
#include <vector>

namespace quorl {

// Children placed left to right like words, a new line whenever the next
// one would run past the width.
struct FlowArrangement {
    // The top-left point of each child, in child order.
    std::vector<QPointF> points;
    // The widest line's right edge and the last line's bottom.
    QSizeF size;
};

// `sizes` are the children measured against `width`. The first child of a
// line never moves, however wide; a child ending exactly at the width stays.
FlowArrangement flowPositions(std::span<const QSizeF> sizes, double width, double spacing);

} // namespace quorl
