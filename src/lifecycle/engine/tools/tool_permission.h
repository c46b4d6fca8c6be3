#pragma once

#include "record/vocabulary/vocabulary_conversations.h"

#include <set>
#include <string>

namespace quorl {

// Which roles may call a tool, and how a refusal names them.
struct ToolPermission {
    std::set<ConversationRole> roles;
    std::string who;

    bool operator==(const ToolPermission &) const = default;
};

} // namespace quorl
