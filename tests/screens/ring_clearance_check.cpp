#include "screens/ring_clearance_check.h"

#include "widgets/style/focus_ring.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace quorl::testing {

namespace {

// Whether the label belongs to a control of its own inside the stop.
bool insideAnotherControl(const QLabel &label, const QWidget &stop)
{
    for (const QWidget *above = label.parentWidget(); above && above != &stop; above = above->parentWidget())
        if (above->focusPolicy() & Qt::TabFocus)
            return true;
    return false;
}

// Where the label's plain text is drawn, in the stop's coordinates.
QRect drawnText(const QLabel &label, const QWidget &stop)
{
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = QFontMetrics(label.font()).boundingRect(label.contentsRect(), flags, label.text());
    return text.translated(label.mapTo(&stop, QPoint(0, 0))) & stop.rect();
}

} // namespace

QString textUnderRing(QWidget &stop)
{
    if (qobject_cast<QAbstractScrollArea *>(&stop))
        return {};
    const QRect clear = stop.rect().adjusted(FocusRing::clearance, 0, -FocusRing::clearance, 0);
    for (const QLabel *label : stop.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&stop) || label->text().isEmpty() || label->textFormat() == Qt::RichText
            || insideAnotherControl(*label, stop))
            continue;
        const QRect text = drawnText(*label, stop);
        if (!text.isEmpty() && (text.left() < clear.left() || text.right() > clear.right()))
            return label->text();
    }
    return {};
}

} // namespace quorl::testing
