#pragma once

#include "app/agents/model_choice.h"

#include <string>
#include <vector>

namespace quorl {

class AppShared;
class ConversationRuntime;
struct ClaudeDefaults;

// The names the composer's model and effort menus show for a conversation:
// its own choice, else the default the Claude settings declare.
namespace ConversationResolved {

std::string model(const ConversationRuntime &conversation, const ClaudeDefaults &cli);
// What the effort pill shows when nothing names an effort.
inline constexpr const char *defaultEffortTitle = "Default effort";
std::string effort(const ConversationRuntime &conversation, const ClaudeDefaults &cli);

// The conversation's own model list, or the shared Claude list while a
// Claude conversation has none of its own.
std::vector<ModelChoice> models(const ConversationRuntime &conversation, const AppShared &shared);
// The effort levels offered for the chosen model, in the agent's order.
std::vector<std::string> levels(const ConversationRuntime &conversation, const AppShared &shared);
// What the model pill shows.
std::string selectedTitle(const ConversationRuntime &conversation, const AppShared &shared,
                          const ClaudeDefaults &cli);

// Each word with its first letter upper-case and the rest lower-case.
std::string capitalized(const std::string &text);

} // namespace ConversationResolved

} // namespace quorl
