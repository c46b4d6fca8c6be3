#include "widgets/text/elided_label.h"

#include "widgets/text/measured_part.h"

#include <QPainter>

#include <algorithm>

namespace quorl {

ElidedLabel::ElidedLabel(QString text, ThemeColour colour, const QFont &font, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(colour)
{
    // A line break would start a second line.
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_measured = measuredPart(m_text);
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text == m_text)
        return;
    m_text = std::move(text);
    m_measured = measuredPart(m_text);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(ThemeColour colour)
{
    m_colour = colour;
    update();
}

void ElidedLabel::setLeastScale(double scale)
{
    m_leastScale = std::clamp(scale, 0.1, 1.0);
    update();
}

QFont ElidedLabel::shownFont() const
{
    QFont shown = font();
    const double advance = QFontMetricsF(shown, this).horizontalAdvance(m_measured);
    if (m_leastScale >= 1 || advance <= width() || advance <= 0)
        return shown;
    // Text widths grow about in step with the size; the last steps check
    // the measured width, as hinting rounds each size's advances.
    double scale = std::max(double(width()) / advance, m_leastScale);
    shown.setPointSizeF(font().pointSizeF() * scale);
    while (scale > m_leastScale && QFontMetricsF(shown, this).horizontalAdvance(m_measured) > width()) {
        scale = std::max(scale - 0.01, m_leastScale);
        shown.setPointSizeF(font().pointSizeF() * scale);
    }
    return shown;
}

QString ElidedLabel::shownText() const
{
    return QFontMetrics(shownFont(), this).elidedText(m_measured, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_measured) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour.in(palette()));
    painter.setFont(shownFont());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorl
