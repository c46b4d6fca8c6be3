#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace quorl {

class AppModel;
class EmbeddedConversation;
struct ConversationViewServices;

// The conversation side of an item window: the newest planner conversation
// about the item, embedded without its own questions bar and review prompt
// (the brief shows those), or a placeholder while there is none. It keeps
// nothing and looks again at every change of the application model.
class ItemConversationPane final : public QWidget {
    Q_OBJECT
public:
    ItemConversationPane(AppModel &model, QUuid itemID, const ConversationViewServices &services,
                         QWidget *parent = nullptr);

    // The conversation shown; null while the placeholder is.
    EmbeddedConversation *conversation() const { return m_conversation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<AppModel> m_model;
    QUuid m_itemID;
    const ConversationViewServices &m_services;
    QWidget *m_placeholder;
    EmbeddedConversation *m_conversation = nullptr;
};

} // namespace quorl
