#pragma once

#include "lifecycle/views/item/item_detail.h"

#include <QTimeZone>

#include <string>

namespace quorl {

// The words of an item's Outcome section and of its answered questions,
// worked out from the detail alone so the brief only lays them out.
struct ItemOutcomeTexts {
    // "A story · ‘Export to CSV’" or "An epic · ‘…’".
    static std::string title(const ItemDetail::Outcome &outcome);
    // "1 story", else the number and "stories".
    static std::string storyCount(std::size_t stories);
    // The line under the outcome card, by the item's stage: proposed and
    // awaiting the sign-off, signed off and writing up, or written up.
    static std::string footer(const ItemDetail &detail, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // What the section says while no outcome is proposed but the person
    // chose the shape; none when the shape is left to the planner.
    static std::optional<std::string> becomesText(const ItemDetail &detail);
    // What signing off leads to, under the sign-off buttons.
    static std::string signOffHelp(ItemShape shape);
    // An answered question offers "Change" only for the person's own
    // answer, and only while answers may still change.
    static bool offersChange(const ItemDetail &detail, const ItemDetail::Asked &asked);
};

} // namespace quorl
