#pragma once

#include "core/conversations/conversation_role.h"
#include "core/conversations/provider.h"
#include "core/json/json_value.h"
#include "core/rpc/agent_tool_subject.h"
#include "core/time/date.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// The saved metadata of one agent conversation, as the lists show it; the
// transcript is kept elsewhere.
struct Conversation {
    QUuid id;
    Provider provider = Provider::codex;
    std::optional<std::string> sessionID;
    std::string project;
    std::optional<std::string> workflowProject;
    std::string title;
    Date created;
    std::optional<QUuid> forkedFrom;
    std::optional<Date> lastActivity;
    std::optional<bool> pinned;
    ConversationRole role = ConversationRole::adhoc;
    std::optional<AgentToolSubject> subject;
    std::optional<std::string> document;

    // A new ad hoc conversation titled "New conversation" with a random id.
    static Conversation create(Provider provider, std::string project, Date now);

    // The later of `created` and `lastActivity`.
    Date recency() const;

    friend bool operator==(const Conversation &, const Conversation &) = default;
};

// Absent optional fields are left out, never written as null.
JSONValue encodeConversation(const Conversation &conversation);
// Throws DecodingError for a missing required member, a member of the wrong
// type, or a provider or role value that matches nothing.
Conversation decodeConversation(const JSONValue &value);

} // namespace quorl
