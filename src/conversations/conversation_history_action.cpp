#include "conversations/conversation_history_action.h"

namespace quorl {

std::string_view title(ConversationHistoryAction action)
{
    return action == ConversationHistoryAction::fork ? "Fork through here…" : "Roll back before here…";
}

std::optional<ConversationHistoryAction> conversationHistoryActionFromTitle(std::string_view text)
{
    for (const ConversationHistoryAction action : {ConversationHistoryAction::fork, ConversationHistoryAction::rollback})
        if (title(action) == text)
            return action;
    return std::nullopt;
}

} // namespace quorl
