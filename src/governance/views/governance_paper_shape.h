#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quorl {

// The outline of a library card: its rectangle with the top-right corner
// cut off along a 45° line that meets both edges 18 px from the corner.
struct GovernancePaperShape {
    static constexpr double cut = 18;

    static QPainterPath path(const QRectF &rect);
    // The flap laid over the cut: the half of the corner square the outline
    // keeps, so the corner reads as folded down.
    static QPainterPath fold(const QRectF &rect);
};

} // namespace quorl
