#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "platform/theme/quorl_theme.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorl {

// One card per subtask of a story, side by side in list order, numbered
// from 1. A card whose row names an input opens it; the others are not
// clickable.
class SubtaskCards final : public QWidget {
    Q_OBJECT

public:
    using Row = ConversationLifecycle::SubtaskRow;
    using Opener = std::function<void(const QUuid &input)>;

    // How a card shows its row's state.
    struct Look {
        QString symbol;
        QString word;
        ThemeColour tint;
        double fillOpacity;
    };
    static Look look(const Row &row);
    // The state's word: the tints are fill colours, so the word takes the
    // form of its tint that reads on the card's field over the header.
    static ThemeColour wordColour(const Look &look);

    SubtaskCards(std::vector<Row> rows, Opener open, QWidget *parent = nullptr);

private:
    Opener m_open;
};

} // namespace quorl
