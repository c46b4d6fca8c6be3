#include "lifecycle/pages/governance/governance_library_card.h"

#include "platform/quorl_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

GovernanceLibraryCard::GovernanceLibraryCard(GovernanceItem item, std::function<void(Qt::KeyboardModifiers)> clicked,
                                             QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_clicked(std::move(clicked))
{
    setObjectName(QStringLiteral("libraryCard"));
    setAccessibleName(QString::fromStdString(m_item.name));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to read · Ctrl-click to edit in a window"));
}

int GovernanceLibraryCard::heightForWidth(int) const
{
    return 120;
}

void GovernanceLibraryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, QuorlTheme::card.in(palette()));
    painter.setPen(QuorlTheme::border.in(palette()));
    painter.drawPath(shape);
    const QRectF inside = QRectF(rect()).adjusted(16, 14, -16, -14);
    painter.setPen(QuorlTheme::ink.in(palette()));
    painter.setFont(QuorlTheme::font(15, QFont::DemiBold));
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(m_item.name));
    painter.setPen(QuorlTheme::muted.in(palette()));
    painter.setFont(QuorlTheme::font(13));
    painter.drawText(inside.adjusted(0, 26, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(m_item.summary));
}

void GovernanceLibraryCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
        m_clicked(event->modifiers());
}

} // namespace quorl
