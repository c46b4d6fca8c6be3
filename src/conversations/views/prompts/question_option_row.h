#pragma once

#include "conversations/lifecycle/question_prompt_model.h"
#include "widgets/cards/chip_view.h"

#include <QAbstractButton>

#include <optional>

namespace quorl {

// The amber capsule of the question card's title and of the "Recommended"
// badge: amber text on an amber fill, `vertical` above and below the text.
ChipLook amberCapsuleLook(const QString &text, const QFont &font, double fillOpacity, double padding, double vertical);

// One choice of an agent's question: its mark, label, "Recommended" badge,
// explanation and the number key that chooses it. The whole rounded row is
// the button.
class QuestionOptionRow final : public QAbstractButton {
    Q_OBJECT

public:
    QuestionOptionRow(const QuestionPromptModel::Option &option, std::optional<int> number, bool multi, bool selected,
                      QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    // The label as shown, without any " (Recommended)".
    static QString shownLabel(const std::string &label);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

} // namespace quorl
