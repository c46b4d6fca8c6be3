#pragma once

#include "record/types/event.h"
#include "record/types/role_conversation.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// What a role conversation works on.
struct ConversationAbout {
    ConversationAboutKind kind;
    QUuid id;
};

// The bookkeeping of role conversations. Each opens a transaction of its
// own, or joins the one that runs.

RoleConversation openConversation(StoreSession &session, const std::optional<QUuid> &id, ConversationRole role,
                                  const std::optional<ConversationAbout> &about, Provider provider,
                                  const std::optional<std::string> &sessionID);
RoleConversation setSession(StoreSession &session, const QUuid &conversationID, const std::string &sessionID);
RoleConversation closeConversation(StoreSession &session, const QUuid &conversationID);
// Any number of times, closed or not: the latest interruption counts.
RoleConversation interruptConversation(StoreSession &session, const QUuid &conversationID);
Event limitHit(StoreSession &session, const QUuid &conversationID, const std::optional<std::string> &detail);
Event limitReset(StoreSession &session, const QUuid &conversationID);

} // namespace quorl
