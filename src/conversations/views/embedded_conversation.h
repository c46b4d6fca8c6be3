#pragma once

#include "conversations/conversation_hosting.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;
class ConversationView;
struct ConversationViewServices;

// What the pop-out control of an embedded conversation does: the host's
// own action, or the conversation's own window.
struct EmbeddedPopOut {
    enum class Kind { preview, alone };

    Kind kind = Kind::alone;
    std::function<void()> action;

    static EmbeddedPopOut preview(std::function<void()> action) { return {Kind::preview, std::move(action)}; }
    static EmbeddedPopOut alone() { return {Kind::alone, {}}; }
};

// One agent conversation inside a lifecycle pane: the whole conversation
// view for one conversation, whose pop-out does what the host chose, and
// whose saved history is loaded when its transcript is still empty. Another
// conversation gets a new view with fresh state, never the old one.
class EmbeddedConversation final : public QWidget {
    Q_OBJECT

public:
    // A host that shows the conversation's questions or review itself
    // leaves them out of the conversation view through `hosting`.
    EmbeddedConversation(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, EmbeddedPopOut popOut,
                         const ConversationViewServices &services, QWidget *parent = nullptr,
                         ConversationHosting hosting = {});
    ~EmbeddedConversation() override;

    // Shows another conversation; the same one keeps its view.
    void setRuntime(std::shared_ptr<ConversationRuntime> runtime);
    const std::shared_ptr<ConversationRuntime> &runtime() const { return m_runtime; }
    ConversationView &view() const { return *m_view; }

    // The pop-out control's action.
    void popOut();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void loadHistory();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    EmbeddedPopOut m_popOut;
    ConversationHosting m_hosting;
    const ConversationViewServices &m_services;
    ConversationView *m_view = nullptr;
};

} // namespace quorl
