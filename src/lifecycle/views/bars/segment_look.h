#pragma once

#include "record/types/stage_segment.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPalette;

namespace quorl {

// The colour of a stage segment in each state, resolved in the palette.
QColor fill(SegmentState state, const QPalette &palette);

// The look of a segment's text: 9.5 px upper case with 0.475 px tracking,
// bold on the segment the bar is at (unless it is only next), white on the
// coloured blocks; on every block it holds 4.5:1.
struct SegmentLabel {
    SegmentState state;
    // This is the segment the bar is at.
    bool now;
    // The text sits in a full bar rather than on a pill.
    bool full;

    QFont font() const;
    QColor colour(const QPalette &palette) const;
};

// The outline of a segment: the first segment rounds its left corners fully,
// the last its right ones, so the row reads as one capsule cut into blocks.
QPainterPath segmentShape(const QRectF &bounds, bool first, bool last);

} // namespace quorl
