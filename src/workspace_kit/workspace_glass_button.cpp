#include "workspace_kit/workspace_glass_button.h"

#include "conversations/views/conversation_toolbar.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

WorkspaceGlassButton::WorkspaceGlassButton(const QString &symbol, const QString &title, std::function<void()> action,
                                           QWidget *parent)
    : QWidget(parent), m_icon(new ConversationToolbarIcon(symbol, false, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_icon);
    setFixedSize(ConversationToolbarIcon::width, ConversationToolbarIcon::height);
    // The title is read and hovered, never drawn.
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_icon)}) {
        widget->setToolTip(title);
        setAssistiveName(*widget, title);
    }
    connect(m_icon, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

WorkspaceGlassAction::WorkspaceGlassAction(const QString &symbol, const QString &title, std::function<void()> action,
                                           QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(title);
    setAssistiveName(*this, title);
    setFont(QuorlTheme::font(14, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void WorkspaceGlassAction::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

QSize WorkspaceGlassAction::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return {inset + symbolSize + gap + textWidth + inset, labelHeight};
}

bool WorkspaceGlassAction::hitButton(const QPoint &position) const
{
    return conversationToolbarCapsule(QRectF(rect())).contains(QPointF(position));
}

void WorkspaceGlassAction::changeEvent(QEvent *event)
{
    // A new face changes the width the row gives the button.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void WorkspaceGlassAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the platform's pressed look; no plate of its own.
    if (isDown()) {
        QColor pressed = QuorlTheme::ink.in(palette());
        pressed.setAlphaF(0.12);
        painter.fillPath(conversationToolbarCapsule(QRectF(rect())), pressed);
    }
    QColor colour = QuorlTheme::ink.in(palette());
    if (!isEnabled())
        colour.setAlphaF(0.35);
    const QSize wanted = sizeHint();
    // The label keeps its size and sits in the middle of whatever the row gives.
    const double left = (width() - wanted.width()) / 2.0 + inset;
    const double top = (height() - symbolSize) / 2.0;
    painter.drawImage(QRectF(left, top, symbolSize, symbolSize),
                      drawSymbol(m_symbol, symbolSize, colour, devicePixelRatioF()));
    painter.setPen(colour);
    painter.setFont(font());
    const QRectF textArea(left + symbolSize + gap, 0, width() - (left + symbolSize + gap), height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quorl
