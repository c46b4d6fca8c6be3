#pragma once

#include "app/agents/codex_questions.h"
#include "conversations/lifecycle/question_prompt_model.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace quorl {

// The card in which the person answers an agent's questions, one at a
// time. Every choice goes straight into the owner's draft of the request,
// which alone keeps it (a private answer is held nowhere else); the card
// only reports the finished answer map, or a decline, through `respond`.
class QuestionPrompt final : public QWidget {
    Q_OBJECT

public:
    using Respond = std::function<void(bool allow, const std::map<std::string, std::string> &answers)>;

    // The owner's draft of the request, read and written in place.
    struct DraftBinding {
        std::function<QuestionDraft()> read;
        std::function<void(const QuestionDraft &)> write;
    };

    QuestionPrompt(std::vector<JSONValue> questions, DraftBinding draft, bool responding,
                   std::optional<CodexQuestions> codexQuestions, Respond respond, QWidget *parent = nullptr);

    // The questions and the draft read into one model, afresh each time.
    QuestionPromptModel model() const;
    // Runs one change of the person's on the model and writes it back:
    // the answers, then the question on show, then where the focus goes.
    void apply(const std::function<void(QuestionPromptModel &)> &change);

    // Whether the answer field has, or is to have, the keyboard focus.
    bool typing() const { return m_typing; }

    static QString hint(const QuestionPromptModel &model);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // After a change of the person's the card takes the focus: its field
    // when they are to type, else itself, so that its keys work.
    void rebuild(bool takeFocus);
    // The parts that follow typing: the page dots and the footer.
    void refreshChrome();
    QWidget *header(const QuestionPromptModel &model);
    QWidget *page(const QuestionPromptModel &model);
    QWidget *footer(const QuestionPromptModel &model);
    QWidget *answerField(const QuestionPromptModel::Question &question, int index);
    void setOther(int index, const QString &text);
    void move(int by);
    void submit();
    bool shortcutsActive(const QuestionPromptModel &model) const;

    std::vector<JSONValue> m_questions;
    DraftBinding m_draft;
    bool m_responding;
    std::optional<CodexQuestions> m_codex;
    Respond m_respond;
    bool m_typing = false;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_note = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_footer = nullptr;
    QWidget *m_field = nullptr;
    QAbstractButton *m_default = nullptr;
};

} // namespace quorl
