#pragma once

#include "app/attention_item.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;

// What the tray shows of the waiting conversations: a symbol alone, or a
// symbol with their number.
struct AttentionMenuLabel {
    std::string symbol;
    std::optional<int> count;

    bool operator==(const AttentionMenuLabel &) const = default;

    static AttentionMenuLabel of(const std::vector<AttentionItem> &items);
};

// One line of the tray menu.
struct AttentionMenuEntry {
    enum class Kind { header, button, text, separator };

    Kind kind = Kind::text;
    std::string text;
    std::string symbol;
    std::function<void()> action;
};

// The tray menu from top to bottom: the open projects, the waiting
// conversations grouped by project, a separator, "Open Quorl" and "Quit
// Quorl", which calls `quit` (the quit guard): while the tray keeps the
// program running without a window, its menu is the one place left to end
// it. The actions hold the model weakly.
std::vector<AttentionMenuEntry> attentionMenuEntries(AppModel &model, const std::vector<AttentionItem> &items,
                                                     std::function<void()> quit);

// Brings the application forward: the first open project's window, else
// the launcher, else the model's workspace window.
void openQuorl(AppModel &model);

} // namespace quorl
