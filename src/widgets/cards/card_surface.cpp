#include "widgets/cards/card_surface.h"

#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl::LifecycleParts {

namespace {

int points(double length)
{
    return int(std::round(length));
}

} // namespace

CardSurface::CardSurface(QWidget *content, bool lean, bool highlighted, QWidget *parent)
    : QWidget(parent), m_highlighted(highlighted)
{
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, points(lean ? 6 : 9.6), points(lean ? 9.6 : 12), points(lean ? 6 : 10.8));
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardSurface::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void CardSurface::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void CardSurface::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void CardSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.drawRoundedRect(bounds, 12, 12);
    if (shownHighlighted()) {
        painter.setBrush(faded(LifecycleStyle::muted.in(palette()), 0.5));
        painter.drawRoundedRect(bounds, 12, 12);
    }
    painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

} // namespace quorl::LifecycleParts
