#pragma once

#include "record/vocabulary/vocabulary_work.h"

#include <functional>

class QMenu;

namespace quorl {

// The menu of one Planning item: the row's context menu on the Planning
// page, and the "Actions" menu of the item's window, which gives no
// `openWindow`.
struct ItemMenu {
    ItemPriority priority = ItemPriority::unsorted;
    std::function<void()> openWindow;
    std::function<void(ItemPriority)> setPriority;
    // Asks for the confirmation; it deletes nothing itself.
    std::function<void()> remove;

    // "Open" (with an opener), the "Priority" picker, a divider, "Delete…".
    void fill(QMenu &menu) const;
};

} // namespace quorl
