#pragma once

#include "core/json/json_value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The part an agent conversation plays in a project's lifecycle; `adhoc` is
// a conversation the person opened.
enum class ConversationRole {
    projectManager,
    planner,
    coordinator,
    developer,
    patternChecker,
    retro,
    releaseAgent,
    adhoc,
};

std::string_view rawValue(ConversationRole role);
// Exact match of a current raw value; legacy values give no value here.
std::optional<ConversationRole> conversationRoleFromRawValue(std::string_view text);
std::string_view title(ConversationRole role);
// The role's skill folder name; none for `adhoc`.
std::optional<std::string> skill(ConversationRole role);
const std::array<ConversationRole, 8> &allConversationRoles();

JSONValue encodeConversationRole(ConversationRole role);
// Accepts the current raw values and the values older versions stored for
// roles since merged or renamed. Throws DecodingError otherwise.
ConversationRole decodeConversationRole(const JSONValue &value, const std::string &codingPath = {});

} // namespace quorl
