#include "widgets/text/long_text_label.h"

#include "widgets/text/long_lines.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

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
    m_layouts.setFont(this->font());
}

void LongTextLabel::setWrappedText(const QString &text)
{
    m_anywhere = wrapModeSuiting(text) == QTextOption::WrapAnywhere;
    m_layouts.setText(text);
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
    if (event->type() == QEvent::FontChange)
        m_layouts.setFont(font());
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
    // Lines that begin below the label's tallest can never show (the
    // registry's result card shows three lines of a description), so they
    // are not laid out: a line of megabytes then costs what those lines do.
    const QMargins margins = contentsMargins();
    const int depth = maximumHeight() >= QWIDGETSIZE_MAX ? AnywhereLayouts::unbounded
                                                         : maximumHeight() - margins.top() - margins.bottom();
    return m_layouts.at(width, depth, alignment());
}

} // namespace quorl
