#pragma once

#include <functional>

namespace quorl {

// The actions of a conversation view that sits in a dock rather than in a
// window of its own: popping it out into its window, and, where the dock
// allows, closing it. A conversation view given a dock offers both.
struct ConversationDock {
    std::function<void()> popOut;
    // Empty where the dock offers no close.
    std::function<void()> close;
};

} // namespace quorl
