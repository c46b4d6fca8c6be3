#include "widgets/text/long_text_label.h"

#include "widgets/text/long_lines.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// A label's usual width when nothing else decides it: QLabel's own choice
// for wrapped text.
constexpr int usualCharacters = 80;

} // namespace

LongTextLabel::LongTextLabel(ThemeColour colour, const QFont &font, QWidget *parent)
    : ThemedLabel(QString(), colour, font, parent)
{
    setWordWrap(true);
}

void LongTextLabel::setWrappedText(const QString &text)
{
    m_anywhere = wrapModeSuiting(text) == QTextOption::WrapAnywhere;
    m_layout.reset();
    m_laidWidth = -1;
    // Unwrapped, QLabel lays the long line out once and never looks for a
    // break in it; the measuring and drawing are then this label's own.
    setWordWrap(!m_anywhere);
    setText(text);
    updateGeometry();
    update();
}

bool LongTextLabel::hasHeightForWidth() const
{
    return m_anywhere || ThemedLabel::hasHeightForWidth();
}

int LongTextLabel::heightForWidth(int width) const
{
    if (!m_anywhere)
        return ThemedLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const QTextLayout &layout = laidOut(width - margins.left() - margins.right());
    return int(std::ceil(layout.boundingRect().height())) + margins.top() + margins.bottom();
}

QSize LongTextLabel::sizeHint() const
{
    if (!m_anywhere)
        return ThemedLabel::sizeHint();
    const int width = fontMetrics().averageCharWidth() * usualCharacters;
    return {width, heightForWidth(width)};
}

QSize LongTextLabel::minimumSizeHint() const
{
    if (!m_anywhere)
        return ThemedLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void LongTextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_layout.reset();
        m_laidWidth = -1;
    }
    ThemedLabel::changeEvent(event);
}

void LongTextLabel::paintEvent(QPaintEvent *event)
{
    if (!m_anywhere) {
        ThemedLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    laidOut(area.width()).draw(&painter, area.topLeft(), {}, event->rect());
}

const QTextLayout &LongTextLabel::laidOut(int width) const
{
    width = std::max(1, width);
    if (m_layout && m_laidWidth == width)
        return *m_layout;
    QString shown = text();
    // QLabel breaks its plain text at line feeds; a layout breaks at this.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAnywhere);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    double top = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    m_layout->endLayout();
    m_laidWidth = width;
    return *m_layout;
}

} // namespace quorl
