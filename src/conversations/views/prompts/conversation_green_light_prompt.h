#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/composer/input_popout_target.h"
#include "conversations/views/prompts/prompt_parts.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace quorl {

class ConversationLifecycleModel;
class LifecyclePromptModel;

// A plan, or a re-plan of an epic already being built, that waits for the
// person's sign-off: what changed (or the epic), the decision window to see
// it first, and "Sign off" in one click, with no words.
class ConversationGreenLightPrompt final : public PromptBand {
    Q_OBJECT

public:
    ConversationGreenLightPrompt(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                                 ConversationLifecycle::GreenLightWait wait, DecisionOpener openDecision,
                                 QWidget *parent = nullptr);

    const ConversationLifecycle::GreenLightWait &wait() const { return m_wait; }

private:
    void refresh();

    LifecyclePromptModel &m_model;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    ConversationLifecycle::GreenLightWait m_wait;
    DecisionOpener m_openDecision;
    QPushButton *m_signOff = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace quorl
