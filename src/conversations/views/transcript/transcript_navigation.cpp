#include "conversations/views/transcript/transcript_navigation.h"

#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

TranscriptNavigation::TranscriptNavigation(TranscriptViewport &viewport, QWidget *parent)
    : QToolButton(parent), m_viewport(&viewport)
{
    setText(QStringLiteral("Latest"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(QuorlTheme::font(13, QFont::Medium));
    setIconSize(QSize(13, 13));
    setToolTip(QStringLiteral("Jump to the latest message and follow new replies"));
    setAssistiveName(*this, QStringLiteral("Jump to latest message"));
    setFixedHeight(28);
    setCursor(Qt::PointingHandCursor);
    drawIcon();
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_viewport)
            m_viewport->jumpToLatest();
    });
    connect(&viewport, &TranscriptViewport::canJumpToLatestChanged, this, &QWidget::setVisible);
    setVisible(viewport.canJumpToLatest());
}

void TranscriptNavigation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, QuorlTheme::card.in(palette()));
    painter.strokePath(path, QPen(QuorlTheme::border.in(palette()), 1));
    const QColor ink = QuorlTheme::ink.in(palette());
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = iconSize().width() + 5 + textWidth;
    const int left = (width() - contentWidth) / 2;
    icon().paint(&painter, QRect(left, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height()));
    painter.setPen(ink);
    painter.drawText(QRect(left + iconSize().width() + 5, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
}

void TranscriptNavigation::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawIcon();
}

void TranscriptNavigation::drawIcon()
{
    setIcon(QIcon(QPixmap::fromImage(
        drawSymbol(QStringLiteral("arrow.down"), 13, QuorlTheme::ink.in(palette()), devicePixelRatioF()))));
    // 9 of room on either side of the symbol and the title.
    setMinimumWidth(9 + iconSize().width() + 5 + fontMetrics().horizontalAdvance(text()) + 9);
}

} // namespace quorl
