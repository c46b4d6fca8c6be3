#pragma once

#include "core/conversations/conversation_role.h"
#include "core/conversations/provider.h"
#include "record/store_enum.h"

namespace quorl {

// The record stores the agent protocol's providers and roles under the
// protocol's own raw values.
QUORL_DECLARE_STORE_ENUM(Provider);
QUORL_DECLARE_STORE_ENUM(ConversationRole);

// What a role conversation is about; one about nothing in particular has
// none.
enum class ConversationAboutKind { item, story, epic, release };
QUORL_DECLARE_STORE_ENUM(ConversationAboutKind);

} // namespace quorl
