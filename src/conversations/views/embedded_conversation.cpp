#include "conversations/views/embedded_conversation.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "conversations/views/conversation_history_load.h"
#include "conversations/views/conversation_view.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

EmbeddedConversation::EmbeddedConversation(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                           EmbeddedPopOut popOut, const ConversationViewServices &services,
                                           QWidget *parent, ConversationHosting hosting)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_popOut(std::move(popOut)),
      m_hosting(hosting), m_services(services)
{
    setObjectName(QStringLiteral("embeddedConversation"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
}

EmbeddedConversation::~EmbeddedConversation() = default;

void EmbeddedConversation::build()
{
    delete std::exchange(m_view, nullptr);
    ConversationViewOptions options;
    options.hosting = m_hosting;
    QPointer<EmbeddedConversation> self(this);
    options.popOutAction = [self] {
        if (self)
            self->popOut();
    };
    m_view = new ConversationView(*m_model, m_runtime, m_services, std::move(options), this);
    layout()->addWidget(m_view);
}

void EmbeddedConversation::setRuntime(std::shared_ptr<ConversationRuntime> runtime)
{
    if (runtime->id() == m_runtime->id())
        return;
    m_runtime = std::move(runtime);
    build();
    if (isVisible())
        loadHistory();
}

void EmbeddedConversation::popOut()
{
    if (m_popOut.kind == EmbeddedPopOut::Kind::preview) {
        if (m_popOut.action)
            m_popOut.action();
        return;
    }
    if (m_services.openConversationWindow)
        m_services.openConversationWindow(m_runtime->id(), false);
}

void EmbeddedConversation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        loadHistory();
}

void EmbeddedConversation::loadHistory()
{
    if (!m_model)
        return;
    startDetached(loadMissingHistory(*m_model, m_runtime), m_model->sharedLog());
}

} // namespace quorl
