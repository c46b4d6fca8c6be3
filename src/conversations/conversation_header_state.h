#pragma once

#include "core/conversations/conversation_role.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The state a conversation header shows; its raw values are the words.
enum class ConversationHeaderState { idle, working, waitingOnYou, question, error };

std::string_view rawValue(ConversationHeaderState state);
// Exact words only: letter case and blanks count.
std::optional<ConversationHeaderState> conversationHeaderStateFromRawValue(std::string_view text);
const std::array<ConversationHeaderState, 5> &allConversationHeaderStates();

// A role's title in lower case ("pattern checker"); "ad hoc" for the ad
// hoc role.
std::string roleWord(ConversationRole role);

struct ConversationRoleWord {
    // The word shown beside a conversation's title so a conversation named
    // after its story still reads as its role; none for the ad hoc role or
    // when the title is the word itself, ignoring case.
    static std::optional<std::string> chip(ConversationRole role, std::string_view title);
};

} // namespace quorl
