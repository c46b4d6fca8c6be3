#pragma once

#include "governance/governance_item.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QStackedLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class EmbeddedConversation;
class GovernanceWorkWatch;
struct ConversationViewServices;

// The document window's right-hand side: the document's authoring
// conversation with its transcript and composer. Shown, it makes sure the
// conversation exists (again after the file's path changes), and it tells
// `working` whether the conversation's agent is busy.
class GovernanceConversationPane final : public QWidget {
    Q_OBJECT
public:
    GovernanceConversationPane(AppModel &model, std::filesystem::path project, GovernanceItem item,
                               std::function<void(bool)> working, const ConversationViewServices &services,
                               QWidget *parent = nullptr);
    ~GovernanceConversationPane() override;

    // The document as the window now holds it; a new path opens (or finds
    // the moved) conversation again.
    void setItem(GovernanceItem item);

    // The conversation shown, none while there is none.
    std::shared_ptr<ConversationRuntime> runtime() const;
    EmbeddedConversation *conversation() const { return m_conversation; }
    // The sentence shown in place of a conversation.
    QString issueText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open();
    void refresh();
    void loadModels(const std::shared_ptr<ConversationRuntime> &runtime);

    QPointer<AppModel> m_model;
    std::filesystem::path m_project;
    GovernanceItem m_item;
    std::function<void(bool)> m_working;
    const ConversationViewServices &m_services;
    std::string m_openedFor;
    QStackedLayout *m_stack;
    QLabel *m_issue;
    EmbeddedConversation *m_conversation = nullptr;
    GovernanceWorkWatch *m_watch = nullptr;
};

} // namespace quorl
