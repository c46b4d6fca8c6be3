#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "platform/theme/project_palette.h"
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
    // The colours of a card's words, each in the form that reads on the
    // card's field over the header: `ground` is the project's colour the
    // header is drawn in, none the plain card.
    struct Words {
        // The number and name: the header's own words on a project's
        // colour, as its title is.
        ThemeColour name;
        // The state's word, in its tint's hue: the tints are fill colours.
        ThemeColour word;
    };
    static Words words(const Row &row, const std::optional<ProjectPalette> &ground);

    SubtaskCards(std::vector<Row> rows, Opener open, std::optional<ProjectPalette> ground = std::nullopt,
                 QWidget *parent = nullptr);

private:
    Opener m_open;
};

} // namespace quorl
