#include "lifecycle/views/bars/stage_pill.h"

#include <QPainter>

#include <cmath>

namespace quorl::LifecycleParts {

StagePill::StagePill(const QString &text, SegmentState state, QWidget *parent)
    : QWidget(parent), m_text(text), m_look{state, true, false}
{
    setObjectName(QStringLiteral("stagePill"));
    setFont(m_look.font());
    setFixedSize(sizeHint());
}

QSize StagePill::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text.toUpper()) + 16)), 14};
}

void StagePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(m_look.state, palette()));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setPen(m_look.colour(palette()));
    painter.drawText(rect(), Qt::AlignCenter, m_text.toUpper());
}

} // namespace quorl::LifecycleParts
