#include "conversations/views/conversation_toolbar.h"

#include "platform/theme/symbols.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

QPainterPath conversationToolbarCapsule(const QRectF &rect)
{
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

ConversationToolbarIcon::ConversationToolbarIcon(QString symbol, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_selected(selected)
{
    setFixedSize(width, height);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void ConversationToolbarIcon::setSymbol(QString symbol)
{
    m_symbol = std::move(symbol);
    update();
}

void ConversationToolbarIcon::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ConversationToolbarIcon::setTint(ThemeColour tint)
{
    m_tint = tint;
    update();
}

QSize ConversationToolbarIcon::sizeHint() const
{
    return {width, height};
}

bool ConversationToolbarIcon::hitButton(const QPoint &position) const
{
    return conversationToolbarCapsule(QRectF(rect())).contains(QPointF(position));
}

void ConversationToolbarIcon::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ConversationToolbarIcon::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ConversationToolbarIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || m_keyboardFocus) {
        QColor pressed = QuorlTheme::ink.in(palette());
        pressed.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.fillPath(conversationToolbarCapsule(QRectF(rect())), pressed);
    }
    QColor colour = m_tint.in(palette());
    if (!isEnabled())
        colour.setAlphaF(0.35);
    const QImage image = drawSymbol(m_symbol, symbolSize, colour, devicePixelRatioF(),
                                    m_selected ? SymbolWeight::semibold : SymbolWeight::regular);
    const QRectF area((width - symbolSize) / 2, (height - symbolSize) / 2, symbolSize, symbolSize);
    painter.drawImage(area, image);
}

ConversationToolbarGroup::ConversationToolbarGroup(QWidget *parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(2);
    m_row->setAlignment(Qt::AlignVCenter);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConversationToolbarGroup::addControl(QWidget *control)
{
    m_row->addWidget(control, 0, Qt::AlignVCenter);
}

void ConversationToolbarGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = 0.75;
    const QRectF plate = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const QPainterPath shape = conversationToolbarCapsule(plate);
    painter.fillPath(shape, QuorlTheme::card.in(palette()));
    painter.setPen(QPen(QuorlTheme::border.in(palette()), line));
    painter.drawPath(shape);
}

} // namespace quorl
