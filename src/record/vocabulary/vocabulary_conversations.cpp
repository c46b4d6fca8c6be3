#include "record/vocabulary/vocabulary_conversations.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(Provider, "codex", "claude")
QUORL_DEFINE_STORE_ENUM(ConversationRole, "project_manager", "planner", "coordinator", "developer",
                        "pattern_checker", "retro", "release_agent", "adhoc")
QUORL_DEFINE_STORE_ENUM(ConversationAboutKind, "item", "story", "epic", "release")

} // namespace quorl
