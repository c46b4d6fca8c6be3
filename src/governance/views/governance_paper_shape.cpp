#include "governance/views/governance_paper_shape.h"

#include <QPolygonF>

namespace quorl {

QPainterPath GovernancePaperShape::path(const QRectF &rect)
{
    QPainterPath outline;
    outline.addPolygon(QPolygonF({rect.topLeft(), QPointF(rect.right() - cut, rect.top()),
                                  QPointF(rect.right(), rect.top() + cut), rect.bottomRight(), rect.bottomLeft()}));
    outline.closeSubpath();
    return outline;
}

QPainterPath GovernancePaperShape::fold(const QRectF &rect)
{
    const QPointF corner(rect.right() - cut, rect.top());
    QPainterPath flap;
    flap.addPolygon(QPolygonF({corner, corner + QPointF(cut, cut), corner + QPointF(0, cut)}));
    flap.closeSubpath();
    return flap;
}

} // namespace quorl
