#include "widgets/peeks/window_shape.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QWidget>

namespace quorl {

void clipWindowToShape(QWidget &window, const QPainterPath &shape)
{
    QPainterPathStroker widened;
    widened.setWidth(2);
    window.setMask(QRegion(shape.united(widened.createStroke(shape)).toFillPolygon().toPolygon()));
}

} // namespace quorl
