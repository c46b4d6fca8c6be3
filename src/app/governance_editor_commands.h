#pragma once

#include <functional>

namespace quorl {

// What a focused pattern or principle editor offers the menus: whether its
// edit can be saved now, and the save itself. The editor rebuilds the value
// whenever either changes.
struct GovernanceEditorCommands {
    bool canSave = false;
    std::function<void()> save;
};

} // namespace quorl
