#pragma once

#include "platform/theme/quorl_theme.h"

#include <span>
#include <string_view>

namespace quorl {

// The one summary state of a conversation that its view and its list row
// show at a glance. `review` is only ever produced by the conversation view,
// which knows about the lifecycle review; a runtime never gives it.
enum class ConversationAuraState {
    idle,
    working,
    runningCommands,
    backgroundTasks,
    waiting,
    needsAnswer,
    needsAttention,
    review,
    error,
    interrupted,
};

// Every state, in declaration order.
std::span<const ConversationAuraState> allConversationAuraStates();
std::string_view rawValue(ConversationAuraState state);

// The colour of the state's symbol in the conversation list.
ThemeColour tint(ConversationAuraState state);
// The colour the conversation view lays under its composer.
ThemeColour inputBackground(ConversationAuraState state);
// The three states in which the agent is at work.
bool showsWorkingGlow(ConversationAuraState state);

// The conversation view's state: a waiting lifecycle review shows as
// `review`, but never hides an error or a request for the person's answer.
ConversationAuraState withReview(ConversationAuraState state, bool reviewWaiting);

} // namespace quorl
