#include "widgets/cards/chip_view.h"

#include "platform/theme/contrast.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

int ceiling(double length)
{
    return int(std::ceil(length - 1e-6));
}

} // namespace

ChipView::ChipView(ChipLook look, QWidget *parent) : QWidget(parent), m_look(std::move(look))
{
    // A chip's fill is a tint of a fill colour: the words take the form of
    // their colour that reads on the tint over a card.
    if (m_look.fill)
        m_look.colour = readableOnField(m_look.colour, *m_look.fill, m_look.fillOpacity, LifecycleStyle::card, 4.5);
    setFont(m_look.font);
    setFixedHeight(ceiling(m_look.height));
    setSizePolicy(m_look.shrinks ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, m_look.text);
}

void ChipView::setLeading(QWidget *mark)
{
    m_leading = mark;
    mark->setParent(this);
    updateGeometry();
}

double ChipView::leadingWidth() const
{
    double width = 0;
    if (m_leading)
        width += m_leading->width() + m_look.spacing;
    if (!m_look.symbol.isEmpty())
        width += m_look.symbolSize + m_look.spacing;
    return width;
}

double ChipView::titleWidth() const
{
    if (!m_titleWidth)
        m_titleWidth = QFontMetricsF(m_look.font).horizontalAdvance(m_look.text);
    return *m_titleWidth;
}

QSize ChipView::sizeHint() const
{
    return {ceiling(m_look.padding * 2 + leadingWidth() + titleWidth()), ceiling(m_look.height)};
}

QSize ChipView::minimumSizeHint() const
{
    if (!m_look.shrinks)
        return sizeHint();
    return {ceiling(m_look.padding * 2 + leadingWidth()), ceiling(m_look.height)};
}

QString ChipView::shownText() const
{
    const double room = width() - m_look.padding * 2 - leadingWidth();
    return QFontMetricsF(m_look.font).elidedText(m_look.text, Qt::ElideRight, std::max(0.0, room) + 0.5);
}

void ChipView::resizeEvent(QResizeEvent *event)
{
    if (m_leading)
        m_leading->move(int(std::round(m_look.padding)), (height() - m_leading->height()) / 2);
    QWidget::resizeEvent(event);
}

void ChipView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double radius = std::min(m_look.radius, bounds.height() / 2);
    if (m_look.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(m_look.fill->in(palette()), m_look.fillOpacity));
        painter.drawRoundedRect(bounds, radius, radius);
    }
    if (m_look.outline) {
        painter.setPen(QPen(faded(m_look.outline->in(palette()), m_look.outlineOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF inside = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inside, radius - 0.5, radius - 0.5);
    }
    const QColor colour = m_look.colour.in(palette());
    double x = m_look.padding + (m_leading ? m_leading->width() + m_look.spacing : 0);
    if (!m_look.symbol.isEmpty()) {
        const QImage image = drawSymbol(m_look.symbol, m_look.symbolSize, colour, devicePixelRatioF());
        painter.drawImage(QPointF(x, (bounds.height() - m_look.symbolSize) / 2), image);
        x += m_look.symbolSize + m_look.spacing;
    }
    painter.setPen(colour);
    painter.setFont(m_look.font);
    painter.drawText(QRectF(x, 0, bounds.width() - x - m_look.padding + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quorl
