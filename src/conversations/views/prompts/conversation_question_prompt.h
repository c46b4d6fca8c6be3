#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/views/prompts/prompt_parts.h"

#include <QPointer>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorl {

class ConversationLifecycleModel;
class LifecyclePromptModel;

// One question an agent of the lifecycle asked the person, in the
// questions bar: whether the agent waits for it, the question, the agent's
// lean, and an answer by option or in words. The answer is written through
// the conversation's lifecycle model, whose one `sending` disables every
// prompt of the conversation while anything is written.
class ConversationQuestionPrompt final : public PromptBand {
    Q_OBJECT

public:
    ConversationQuestionPrompt(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                               ConversationLifecycle::AskedQuestion question, QWidget *parent = nullptr);

    const ConversationLifecycle::AskedQuestion &question() const { return m_question; }

private:
    void send();
    void refresh();

    LifecyclePromptModel &m_model;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    ConversationLifecycle::AskedQuestion m_question;
    std::vector<QPushButton *> m_options;
    QLineEdit *m_words = nullptr;
    QPushButton *m_answer = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace quorl
