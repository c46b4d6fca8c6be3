#pragma once

#include "conversations/windows/conversation_window.h"

namespace quorl {

struct ConversationViewServices;

// The conversation view a conversation window shows: detached, filling the
// window, over the window's own viewport, with the window trail in its
// header outside a sample. The services outlive every window.
ConversationWindow::ViewFactory conversationWindowView(const ConversationViewServices &services);

} // namespace quorl
