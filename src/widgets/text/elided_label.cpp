#include "widgets/text/elided_label.h"

#include <QPainter>

namespace quorl {

ElidedLabel::ElidedLabel(QString text, ThemeColour colour, const QFont &font, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(colour)
{
    // A line break would start a second line.
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text == m_text)
        return;
    m_text = std::move(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(ThemeColour colour)
{
    m_colour = colour;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_text) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour.in(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorl
