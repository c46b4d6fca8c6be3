#pragma once

namespace quorl {

class ConversationLifecycleModel;
class ConversationRuntime;

// Whether the composer's send may go now, by the rule the menu's Send
// command reads too.
bool conversationCanSend(const ConversationRuntime &runtime, bool preview, const ConversationLifecycleModel *lifecycle);

} // namespace quorl
