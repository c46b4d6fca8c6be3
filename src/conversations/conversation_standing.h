#pragma once

#include "core/conversations/conversation_role.h"

#include <optional>
#include <string>

namespace quorl {

struct AgentToolSubject;
struct Conversation;

// The standing preamble of a role conversation, sent with every Claude turn
// it starts: the role it plays, what it is about, and how to re-read the
// record once its first message has been compacted away.
struct ConversationStanding {
    // For a conversation about a document, the document's authoring standing
    // whatever the role; otherwise none for an ad hoc conversation or a role
    // without a skill. Throws the skill resource's QuorlError when it cannot
    // be read.
    static std::optional<std::string> text(const Conversation &conversation);
    // The subject's kind and id go in as stored.
    static std::string role(ConversationRole role, const std::optional<AgentToolSubject> &subject,
                            const std::string &skill);
};

} // namespace quorl
