#pragma once

#include "lifecycle/models/work_route.h"
#include "platform/theme/quorl_theme.h"

#include <optional>
#include <string>

namespace quorl {

struct ItemDetail;

// What the header of each section of an item's brief says: its title,
// whether it has anything to show, and the summary at its right with the
// tone that also sets it in semibold.
struct ItemBriefSections {
    struct Meta {
        std::string text;
        std::optional<ThemeColour> tone;
    };

    // "Evidence" stands for the description of a scanned item.
    static std::string title(ItemSection section, const ItemDetail &detail);
    static bool filled(ItemSection section, const ItemDetail &detail);
    static Meta meta(ItemSection section, const ItemDetail &detail);
    // The prototype section is there only once the item has prototypes.
    static bool shown(ItemSection section, const ItemDetail &detail);
};

} // namespace quorl
