#pragma once

#include "record/operations/conversation_operations.h"
#include "record/vocabulary/vocabulary_conversations.h"

#include <QUuid>

#include <filesystem>
#include <optional>

namespace quorl {

// The conversation that made a tool call, as the engine resolved and
// checked it against the record. Every tool handler is given one.
struct LifecycleCaller {
    // Also the id of its role-conversation row.
    QUuid id;
    ConversationRole role;
    // The item, story, epic or release the call named; none for a
    // conversation about nothing in particular.
    std::optional<ConversationAbout> about;
    // The conversation's own working folder (its worktree or the project);
    // none when the application model was not reachable.
    std::optional<std::filesystem::path> cwd;
};

} // namespace quorl
