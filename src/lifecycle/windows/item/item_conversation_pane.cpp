#include "lifecycle/windows/item/item_conversation_pane.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_hosting.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/item_conversations.h"
#include "platform/theme/symbols.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

ItemConversationPane::ItemConversationPane(AppModel &model, QUuid itemID, const ConversationViewServices &services,
                                           QWidget *parent)
    : QWidget(parent), m_model(&model), m_itemID(itemID), m_services(services)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("noDiscussion"));
    auto *stack = new QVBoxLayout(m_placeholder);
    stack->setSpacing(int(std::round(9.6)));
    stack->addStretch(1);
    auto *symbol = new QLabel;
    const double ratio = devicePixelRatioF();
    QPixmap mark = QPixmap::fromImage(drawSymbol(QStringLiteral("bubble.left.and.bubble.right"), 26,
                                                 LifecycleStyle::mutedForeground.in(palette()), ratio));
    mark.setDevicePixelRatio(ratio);
    symbol->setPixmap(mark);
    auto *faded = new QGraphicsOpacityEffect(symbol);
    faded->setOpacity(0.5);
    symbol->setGraphicsEffect(faded);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    stack->addWidget(new ThemedLabel(QStringLiteral("No discussion yet"), LifecycleStyle::foreground,
                                     QuorlTheme::font(16.8, QFont::DemiBold)),
                     0, Qt::AlignHCenter);
    auto *how = new ThemedLabel(QStringLiteral("The planner starts when you start the discussion."),
                                LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
    how->setWordWrap(true);
    how->setAlignment(Qt::AlignHCenter);
    stack->addWidget(how);
    stack->addStretch(1);
    layout->addWidget(m_placeholder);

    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

void ItemConversationPane::refresh()
{
    std::shared_ptr<ConversationRuntime> found = m_model ? ItemConversations::runtime(m_model, m_itemID) : nullptr;
    if (!found) {
        if (m_conversation) {
            m_conversation->deleteLater();
            m_conversation = nullptr;
        }
        m_placeholder->show();
        update();
        return;
    }
    m_placeholder->hide();
    if (m_conversation) {
        m_conversation->setRuntime(std::move(found));
        return;
    }
    m_conversation = new EmbeddedConversation(
        *m_model, std::move(found), EmbeddedPopOut::alone(), m_services, this,
        ConversationHosting{ConversationHosting::hidesQuestions | ConversationHosting::hidesReview});
    layout()->addWidget(m_conversation);
}

void ItemConversationPane::paintEvent(QPaintEvent *)
{
    if (m_conversation)
        return;
    QPainter painter(this);
    QColor fill = LifecycleStyle::muted.in(palette());
    fill.setAlphaF(0.2);
    painter.fillRect(rect(), fill);
}

} // namespace quorl
