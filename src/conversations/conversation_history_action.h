#pragma once

#include <optional>
#include <string_view>

namespace quorl {

// What the person can do to a conversation's history at one of its
// messages; the conversation's owner carries it out.
enum class ConversationHistoryAction { fork, rollback };

// The action's title in the transcript's menu, which is also its stored
// form: "Fork through here…" and "Roll back before here…", each ending in
// the one ellipsis character.
std::string_view title(ConversationHistoryAction action);
// The action of that exact title; none for any other text.
std::optional<ConversationHistoryAction> conversationHistoryActionFromTitle(std::string_view text);

} // namespace quorl
