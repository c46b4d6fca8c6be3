#pragma once

class QPainterPath;
class QWidget;

namespace quorl {

// Cuts a window down to the shape it draws, a pixel wider so its smoothed
// edge stays. A see-through window shows what lies behind it only where a
// compositor runs; without one, what it leaves undrawn shows black, so its
// rounded corners are cut away instead.
void clipWindowToShape(QWidget &window, const QPainterPath &shape);

} // namespace quorl
