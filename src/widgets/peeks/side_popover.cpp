#include "widgets/peeks/side_popover.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/peeks/popover_place.h"
#include "widgets/peeks/window_shape.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr double sidePopoverCorner = 8;

} // namespace

SidePopover::SidePopover(QWidget *owner) : QFrame(owner, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // Past the arrow and inside the one-pixel outline.
    layout->setContentsMargins(arrowDepth + 1, 1, 1, 1);
    layout->setSpacing(0);
}

void SidePopover::setContent(QWidget *content)
{
    layout()->addWidget(content);
}

void SidePopover::showBeside(QWidget *anchor)
{
    adjustSize();
    const QPoint tip = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2));
    const PopoverBounds bounds = popoverBounds(*anchor);
    placeFor(tip, bounds.window, bounds.screen);
    show();
}

void SidePopover::placeFor(QPoint tip, const QRect &window, const QRect &available)
{
    // Slid along the anchor's edge only, so that the arrow still reaches it.
    const int top = popoverPlace(QRect(QPoint(tip.x(), tip.y() - height() / 2), size()), window, available,
                                 Qt::Vertical)
                        .y();
    // The arrow keeps clear of the rounded corners.
    const int margin = arrowHalfBase + int(sidePopoverCorner);
    m_arrowY = std::clamp(tip.y() - top, margin, std::max(margin, height() - margin));
    // The geometry, not the position: a popup's position is its frame's,
    // which some platforms draw around it.
    setGeometry(QRect(QPoint(tip.x(), top), size()));
    clipWindowToShape(*this, outline());
    update();
}

QPainterPath SidePopover::outline() const
{
    const QRectF body = QRectF(rect()).adjusted(arrowDepth + 0.5, 0.5, -0.5, -0.5);
    QPainterPath panel;
    panel.addRoundedRect(body, sidePopoverCorner, sidePopoverCorner);
    QPainterPath arrow;
    arrow.moveTo(body.left() + 1, m_arrowY - arrowHalfBase);
    arrow.lineTo(0.5, m_arrowY);
    arrow.lineTo(body.left() + 1, m_arrowY + arrowHalfBase);
    arrow.closeSubpath();
    return panel.united(arrow).simplified();
}

void SidePopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Stronger than a card's border: a popover in the light appearance
    // lies white on white and has no shadow to part it from the window.
    QColor edge = QuorlTheme::muted.in(palette());
    edge.setAlphaF(0.7f);
    paintWindowShape(painter, outline(), QuorlTheme::card.in(palette()), edge);
}

void SidePopover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_arrowY == 0)
        m_arrowY = height() / 2;
    clipWindowToShape(*this, outline());
}

} // namespace quorl
