#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"

#include <functional>

class QWidget;

namespace quorl {

struct ItemDetail;

// The Settings section of an item's brief: Priority, Becomes and Prototype
// as segmented choices showing the item's values. Each choice hands on only
// the one setting it changed. Becomes and Prototype are locked once an
// outcome is proposed, the whole grid once the item has left Planning.
struct ItemSettingsGrid {
    static QWidget *make(const ItemDetail &detail, std::function<void(ItemSettingsChange)> set);
};

} // namespace quorl
