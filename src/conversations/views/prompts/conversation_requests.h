#pragma once

#include "core/conversations/conversation.h"

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;

// The requests bar above a conversation's message box: the agent's pending
// approvals and questions, one at a time, with a switcher while several
// wait. The selection lives in the runtime, so every view of the
// conversation shows the same request; each request's prompt is made
// afresh for it, and only its draft, kept in the runtime, carries over.
class ConversationRequests final : public QWidget {
    Q_OBJECT

public:
    ConversationRequests(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, QWidget *parent = nullptr);

    // The prompt on show: the held card, a question prompt or an approval
    // view; none without requests.
    QWidget *prompt() const { return m_prompt; }

private:
    // What the prompt is made from; another value makes another prompt.
    struct Shown {
        QUuid id;
        bool responding = false;
        bool held = false;
        bool questions = false;
        Provider provider = Provider::claude;

        bool operator==(const Shown &) const = default;
    };

    void refresh();
    void refreshSwitcher();
    void replacePrompt(std::optional<Shown> shown);
    QWidget *heldCard(const std::string &heldBy, const std::vector<std::string> &questions);

    AppModel &m_model;
    std::weak_ptr<ConversationRuntime> m_runtime;
    QWidget *m_switcher = nullptr;
    QLabel *m_count = nullptr;
    QComboBox *m_picker = nullptr;
    std::vector<std::pair<QUuid, QString>> m_rows;
    QWidget *m_area = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_promptSlot = nullptr;
    QWidget *m_prompt = nullptr;
    std::optional<Shown> m_shown;
};

} // namespace quorl
