#pragma once

#include "conversations/composer/input_chip_model.h"
#include "widgets/cards/chip_view.h"

#include <functional>
#include <optional>

namespace quorl {

// The chip that names what waits on the person: the kind's symbol and the
// chip's text, amber, or muted for a question that can wait. With a most
// width it is never wider and cuts its text with an ellipsis.
class InputChip final : public ChipView {
    Q_OBJECT
public:
    InputChip(InputKind kind, const std::optional<QString> &surface, bool compact, std::optional<double> maxWidth,
              bool soon, const std::optional<QString> &word, QWidget *parent = nullptr);

    // "Question" when the input can wait, else the word, else the kind's
    // chip title; then " · " and the surface when there is one.
    static QString text(InputKind kind, const std::optional<QString> &surface, bool soon,
                        const std::optional<QString> &word);
    static QString text(const InputChipModel &chip);
};

// An input chip that opens its input when clicked, but only when it names
// one and its page gave an opener; otherwise the bare chip.
class InputChipButton final : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUuid &input)>;

    InputChipButton(const InputChipModel &chip, bool compact, std::optional<double> maxWidth, Opener open,
                    QWidget *parent = nullptr);

    bool clickable() const { return bool(m_open); }
    InputChip &chip() const { return *m_view; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    InputChip *m_view;
    QUuid m_input;
    Opener m_open;
};

} // namespace quorl
