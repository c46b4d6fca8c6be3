#include "lifecycle/pages/tests/blinking_text.h"

#include "widgets/style/view_animations.h"

#include <QPainter>

#include <cmath>

namespace quorl {

BlinkingText::BlinkingText(const QString &text, ThemeColour colour, const QFont &font, bool blinking, QWidget *parent)
    : QWidget(parent), m_text(text), m_colour(colour), m_blinking(blinking), m_blink(new Blink(this, blinking))
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BlinkingText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
}

void BlinkingText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_blink->opacity());
    painter.setPen(m_colour.in(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace quorl
