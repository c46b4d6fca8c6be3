#pragma once

#include <optional>
#include <string>

namespace quorl {

// The count of one section tab, as the project overview gives it.
struct TabCount {
    // Things active or wanting attention now.
    int live = 0;
    // Things in all, when the section counts them.
    std::optional<int> total;
    // What the numbers mean, shown as the tab's tooltip.
    std::string help;

    bool operator==(const TabCount &) const = default;
};

} // namespace quorl
