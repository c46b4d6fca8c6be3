#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/views/prompts/prompt_parts.h"

#include <QPointer>
#include <QVariantAnimation>

#include <map>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class ConversationLifecycleModel;
class ConversationQuestionPrompt;
class LifecyclePromptModel;

// The folding bar of a conversation's open lifecycle questions above its
// composer: one header that counts them and how many hold their agent up,
// and, unfolded, a list of at most 260 points with one question prompt
// each. It follows the lifecycle model's questions as they are answered;
// a prompt keeps its typed words as long as its question stays listed.
class ConversationQuestionsBar final : public PromptBand {
    Q_OBJECT

public:
    static constexpr int maximumListHeight = 260;

    ConversationQuestionsBar(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                             std::vector<ConversationLifecycle::AskedQuestion> questions, QWidget *parent = nullptr);

    void setQuestions(std::vector<ConversationLifecycle::AskedQuestion> questions);
    const std::vector<ConversationLifecycle::AskedQuestion> &questions() const { return m_questions; }
    int needed() const;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // The list's height as laid out now: its content's, within 1 to 260.
    int listHeight() const;
    // The chevron's quarter turn, run over 0.15 s; tests set its time.
    QVariantAnimation &turning() { return m_turning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();
    void measureList();

    LifecyclePromptModel &m_model;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    std::vector<ConversationLifecycle::AskedQuestion> m_questions;
    std::map<QUuid, ConversationQuestionPrompt *> m_prompts;
    bool m_open = false;
    int m_measured = 0;
    QVariantAnimation m_turning;
    QAbstractButton *m_header = nullptr;
    SymbolView *m_chevron = nullptr;
    SymbolView *m_bubble = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_neededNow = nullptr;
    QWidget *m_topLine = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace quorl
