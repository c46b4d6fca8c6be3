#pragma once

class QBrush;
class QColor;
class QPainter;
class QPainterPath;
class QRegion;
class QSize;
class QWidget;

namespace quorl {

// The pixels a window drawn as `shape`, filled and outlined one pixel wide,
// keeps. Where the desktop blends windows every pixel the face touches
// stays, so its smoothed edge shows over what lies behind. Where it does
// not, a see-through pixel shows its colour unblended, dark where the face
// is half drawn, so only the pixels the face covers whole stay.
QRegion windowShapeMask(const QPainterPath &shape, QSize size, bool blended);

// Cuts a window down to the shape it draws, as the desktop shows it: a
// see-through window's undrawn corners show black without a compositor.
void clipWindowToShape(QWidget &window, const QPainterPath &shape);

// Draws a window's face as `shape`, filled and outlined one pixel wide, on
// the pixels its mask keeps: smoothed where the desktop blends; elsewhere
// whole pixel by pixel, since a pixel the smoothed outline covers in part
// is not kept, and the outline would stop short of every rounded corner.
void paintWindowShape(QPainter &painter, const QPainterPath &shape, const QBrush &fill, const QColor &edge);

} // namespace quorl
