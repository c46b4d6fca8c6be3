#pragma once

namespace quorl {

// What the person can do to a conversation's history at one of its
// messages; the conversation's owner carries it out.
enum class ConversationHistoryAction { fork, rollback };

} // namespace quorl
