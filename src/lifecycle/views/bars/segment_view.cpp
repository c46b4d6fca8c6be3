#include "lifecycle/views/bars/segment_view.h"

#include "platform/theme/symbols.h"
#include "widgets/layout/weighted_row.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double sidePadding = 8;
constexpr double symbolGap = 4;

} // namespace

SegmentView::SegmentView(SegmentPiece piece) : m_piece(std::move(piece)), m_font(m_piece.label.font()) {}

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

QSize SegmentView::leastSize() const
{
    return {m_piece.width ? int(std::round(*m_piece.width)) : 0, int(std::round(m_piece.height))};
}

QSize SegmentView::minimumSize() const
{
    return m_piece.fitsWidth ? leastSize() : sizeHint();
}

QSize SegmentView::maximumSize() const
{
    if (m_piece.fitsWidth)
        return {QWIDGETSIZE_MAX, int(std::round(m_piece.height))};
    return sizeHint();
}

void SegmentView::setGeometry(const QRect &rect)
{
    // Centred in more room than it takes, and never drawn below its least
    // size, as a widget of the piece's size would be.
    const QSize size = rect.size().boundedTo(maximumSize());
    const QPoint corner(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2);
    m_geometry = QRect(corner, size.expandedTo(leastSize()));
}

QPainterPath SegmentView::outline(const QRectF &bounds) const
{
    if (m_piece.capsule)
        return segmentShape(bounds, true, true);
    return segmentShape(bounds, m_piece.first, m_piece.last);
}

QPainterPath SegmentView::shape() const
{
    return outline(QRectF(m_geometry));
}

QString SegmentView::shownText() const
{
    const double room = m_geometry.width() - sidePadding * 2 - symbolWidth();
    return QFontMetricsF(m_font).elidedText(m_piece.text, Qt::ElideRight, std::max(0.0, room) + 0.5);
}

void SegmentView::paint(QPainter &painter, const QPalette &palette, double pixelRatio) const
{
    painter.save();
    painter.translate(m_geometry.topLeft());
    const QRectF bounds(QPointF(0, 0), m_geometry.size());
    painter.setClipRect(bounds);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_piece.fill != SegmentPiece::Fill::none) {
        const QColor colour = fill(m_piece.fill == SegmentPiece::Fill::success ? SegmentState::done
                                                                               : m_piece.label.state,
                                   palette);
        painter.fillPath(outline(bounds), colour);
    }
    if (m_piece.outlined) {
        painter.setPen(QPen(LifecycleStyle::border.in(palette), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(segmentShape(bounds.adjusted(0.5, 0.5, -0.5, -0.5), true, true));
    }
    if (!m_piece.text.isEmpty()) {
        const QColor colour = m_piece.textColour ? m_piece.textColour->in(palette) : m_piece.label.colour(palette);
        double x = sidePadding;
        if (!m_piece.symbol.isEmpty()) {
            const double size = symbolWidth() - symbolGap;
            const QImage image = drawSymbol(m_piece.symbol, size, colour, pixelRatio);
            painter.drawImage(QPointF(x, (bounds.height() - size) / 2), image);
            x += size + symbolGap;
        }
        painter.setPen(colour);
        painter.setFont(m_font);
        painter.drawText(QRectF(x, 0, bounds.width() - x - sidePadding + 1, bounds.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, shownText());
    }
    painter.restore();
}

SegmentView *SegmentBar::add(SegmentPiece piece)
{
    auto *view = new SegmentView(std::move(piece));
    if (view->piece().pulses)
        view->setPulse(new Pulse(this, this, true));
    m_pieces.push_back(view);
    return view;
}

void SegmentBar::describePieces()
{
    // Each change of a description tells assistive technology, so it is
    // set once, with every piece's tooltip.
    QStringList tooltips;
    for (const SegmentView *view : m_pieces)
        if (!view->piece().tooltip.isEmpty())
            tooltips << view->piece().tooltip;
    if (!tooltips.isEmpty())
        setAssistiveDescription(*this, tooltips.join(QStringLiteral("; ")));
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
        row->addItem(add(std::move(piece)), block.weight);
    }
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    // The rings lie behind the segments.
    QPainter painter(this);
    for (const SegmentView *view : m_pieces)
        if (const Pulse *pulse = view->pulse())
            pulse->paint(painter, view->shape());
    for (const SegmentView *view : m_pieces)
        view->paint(painter, palette(), devicePixelRatioF());
}

bool SegmentBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A piece without a tooltip, or the gap between two, shows the bar's.
    const auto *help = static_cast<QHelpEvent *>(event);
    const auto found = std::find_if(m_pieces.begin(), m_pieces.end(), [help](const SegmentView *view) {
        return !view->piece().tooltip.isEmpty() && view->geometry().contains(help->pos());
    });
    if (found == m_pieces.end())
        return QWidget::event(event);
    QToolTip::showText(help->globalPos(), (*found)->piece().tooltip, this, (*found)->geometry());
    return true;
}

} // namespace quorl
