#include "conversations/views/anchored_popup.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/peeks/popover_place.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int gapAboveAnchor = 6;

} // namespace

AnchoredPopup::AnchoredPopup(QWidget *anchor, int width)
    : QFrame(nullptr, Qt::Popup), m_anchor(anchor), m_column(new QVBoxLayout(this))
{
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::card.in(colours));
    colours.setColor(QPalette::WindowText, QuorlTheme::ink.in(colours));
    setPalette(colours);
    m_column->setContentsMargins(18, 18, 18, 18);
    m_column->setSpacing(12);
}

void AnchoredPopup::showAboveAnchor()
{
    adjustSize();
    if (m_anchor)
        showPopoverBeyond(*this, *m_anchor,
                          m_anchor->mapToGlobal(QPoint(m_anchor->width() - width(), -height() - gapAboveAnchor)));
    else
        show();
}

void AnchoredPopup::mousePressEvent(QMouseEvent *event)
{
    // A press outside closes the popup and is then handed on to what lies
    // under it; on the popup's own button that would open it again at once.
    const bool onAnchor = m_anchor && !rect().contains(event->position().toPoint())
                          && m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint()));
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    QFrame::mousePressEvent(event);
}

void AnchoredPopup::paintEvent(QPaintEvent *)
{
    // Outlined, since the card colour alone hardly parts from the window
    // beneath in the light appearance.
    QPainter painter(this);
    painter.setPen(QuorlTheme::border.in(palette()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace quorl
