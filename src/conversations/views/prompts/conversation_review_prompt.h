#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/composer/input_popout_target.h"
#include "conversations/views/prompts/prompt_parts.h"

#include <QPointer>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace quorl {

class BrowserCatalog;
class ConversationLifecycleModel;
class LifecyclePromptModel;
class ShowOpener;

// A show to look at or a direction to confirm, waiting for the person's
// judgement at the top of the conversation's input region. The positive
// verdict is given here at once; the negative one only switches the
// conversation's message box into writing the note, which the conversation
// view sends. The prompt itself sends nothing to the agent.
class ConversationReviewPrompt final : public PromptBand {
    Q_OBJECT

public:
    ConversationReviewPrompt(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                             ConversationLifecycle::Review review, ShowOpener &opener, BrowserCatalog &catalog,
                             DecisionOpener openDecision, QWidget *parent = nullptr);

    const ConversationLifecycle::Review &review() const { return m_review; }
    // The "Open with" items of the place's web address; none without one.
    QMenu *openWithMenu(QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool direction() const { return m_review.kind == InputKind::direction; }
    void refresh();
    void refreshOpenTip();
    // Lays the actions out in a row when they fit, else one under another.
    void flowActions();

    LifecyclePromptModel &m_model;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    ConversationLifecycle::Review m_review;
    ShowOpener &m_opener;
    BrowserCatalog &m_catalog;
    DecisionOpener m_openDecision;
    std::optional<ShowPlace::Opening> m_opening;
    QPushButton *m_open = nullptr;
    QBoxLayout *m_actions = nullptr;
    QPushButton *m_verdict = nullptr;
    QPushButton *m_sendBack = nullptr;
    QAbstractButton *m_guide = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace quorl
