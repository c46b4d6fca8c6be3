#include "lifecycle/views/bars/segment_view.h"

#include "platform/theme/symbols.h"
#include "widgets/layout/weighted_row.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr double sidePadding = 8;
constexpr double symbolGap = 4;

} // namespace

SegmentView::SegmentView(SegmentPiece piece, QWidget *bar)
    : QWidget(bar), m_piece(std::move(piece)), m_font(m_piece.label.font())
{
    if (m_piece.pulses)
        m_pulse = new Pulse(this, bar, true);
    setFont(m_font);
    setFixedHeight(int(std::round(m_piece.height)));
    if (m_piece.width)
        setFixedWidth(int(std::round(*m_piece.width)));
    else if (m_piece.fitsWidth)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(m_piece.tooltip);
}

double SegmentView::symbolWidth() const
{
    return m_piece.symbol.isEmpty() ? 0 : QFontMetricsF(m_font).height() * 0.8 + symbolGap;
}

QSize SegmentView::sizeHint() const
{
    if (m_piece.width)
        return {int(std::round(*m_piece.width)), int(std::round(m_piece.height))};
    const double text = m_piece.text.isEmpty() ? 0 : QFontMetricsF(m_font).horizontalAdvance(m_piece.text);
    return {int(std::ceil(sidePadding * 2 + symbolWidth() + text)), int(std::round(m_piece.height))};
}

QSize SegmentView::minimumSizeHint() const
{
    if (m_piece.fitsWidth)
        return {0, int(std::round(m_piece.height))};
    return sizeHint();
}

QPainterPath SegmentView::shape() const
{
    const QRectF bounds(rect());
    if (m_piece.capsule)
        return segmentShape(bounds, true, true);
    return segmentShape(bounds, m_piece.first, m_piece.last);
}

QString SegmentView::shownText() const
{
    const double room = width() - sidePadding * 2 - symbolWidth();
    return QFontMetricsF(m_font).elidedText(m_piece.text, Qt::ElideRight, std::max(0.0, room) + 0.5);
}

void SegmentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    if (m_piece.fill != SegmentPiece::Fill::none) {
        const QColor colour = fill(m_piece.fill == SegmentPiece::Fill::success ? SegmentState::done
                                                                               : m_piece.label.state,
                                   palette());
        painter.fillPath(outline, colour);
    }
    if (m_piece.outlined) {
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(segmentShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), true, true));
    }
    if (m_piece.text.isEmpty())
        return;
    const QColor colour = m_piece.textColour ? m_piece.textColour->in(palette()) : m_piece.label.colour(palette());
    double x = sidePadding;
    if (!m_piece.symbol.isEmpty()) {
        const double size = symbolWidth() - symbolGap;
        const QImage image = drawSymbol(m_piece.symbol, size, colour, devicePixelRatioF());
        painter.drawImage(QPointF(x, (height() - size) / 2), image);
        x += size + symbolGap;
    }
    painter.setPen(colour);
    painter.setFont(m_font);
    painter.drawText(QRectF(x, 0, width() - x - sidePadding + 1, height()),
                     Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

SegmentView *SegmentBar::add(SegmentPiece piece)
{
    auto *view = new SegmentView(std::move(piece), this);
    m_pieces.push_back(view);
    return view;
}

void SegmentBar::drawBlocks(const std::vector<Block> &blocks)
{
    auto *row = new WeightedRow(2, this);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const Block &block = blocks[index];
        SegmentPiece piece;
        piece.text = block.text;
        piece.label = {block.state, block.now, true};
        piece.first = index == 0;
        piece.last = index + 1 == blocks.size();
        piece.height = 16;
        piece.fitsWidth = true;
        piece.pulses = block.now && block.state == SegmentState::running;
        piece.tooltip = block.tooltip;
        row->addWidget(add(std::move(piece)), block.weight);
    }
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    // The rings lie behind the segments, which paint over this widget.
    QPainter painter(this);
    for (const SegmentView *view : m_pieces)
        if (const Pulse *pulse = view->pulse())
            pulse->paint(painter, view->shape().translated(view->pos()));
}

} // namespace quorl
