#include "record/operations/conversation_operations.h"

#include "core/quorl_error.h"
#include "record/types/epic.h"
#include "record/operations/event_recording.h"
#include "record/types/item.h"
#include "record/vocabulary/one_line.h"
#include "record/releases/release.h"
#include "record/store_session.h"

namespace quorl {

namespace {

void requireAbout(StoreSession &session, const ConversationAbout &about)
{
    switch (about.kind) {
    case ConversationAboutKind::item:
    case ConversationAboutKind::story:
        session.require<Item>(about.id);
        return;
    case ConversationAboutKind::epic:
        session.require<Epic>(about.id);
        return;
    case ConversationAboutKind::release:
        session.require<Release>(about.id);
        return;
    }
}

Event recordOnConversation(StoreSession &session, EventKind kind, const QUuid &conversationID,
                           std::optional<std::string> detail = std::nullopt)
{
    return recordEvent(session, kind, EventSubjectKind::conversation, conversationID, conversationID,
                       std::move(detail));
}

} // namespace

RoleConversation openConversation(StoreSession &session, const std::optional<QUuid> &id, ConversationRole role,
                                  const std::optional<ConversationAbout> &about, Provider provider,
                                  const std::optional<std::string> &sessionID)
{
    return session.transaction([&] {
        if (about)
            requireAbout(session, *about);
        RoleConversation conversation(role, about ? std::optional(about->kind) : std::nullopt,
                                      about ? std::optional(about->id) : std::nullopt, provider, sessionID,
                                      session.now());
        if (id)
            conversation.id = *id;
        RoleConversation stored = session.insertRow(conversation);
        recordOnConversation(session, EventKind::conversationOpened, stored.id, std::string(rawValue(role)));
        return stored;
    });
}

RoleConversation setSession(StoreSession &session, const QUuid &conversationID, const std::string &sessionID)
{
    return session.transaction([&] {
        RoleConversation conversation = session.require<RoleConversation>(conversationID);
        conversation.sessionID = sessionID;
        return session.updateRow(conversation);
    });
}

RoleConversation closeConversation(StoreSession &session, const QUuid &conversationID)
{
    return session.transaction([&] {
        RoleConversation conversation = session.require<RoleConversation>(conversationID);
        if (conversation.closedAt)
            throw QuorlError("This conversation is already closed.");
        conversation.closedAt = session.now();
        RoleConversation stored = session.updateRow(conversation);
        recordOnConversation(session, EventKind::conversationClosed, conversationID);
        return stored;
    });
}

RoleConversation interruptConversation(StoreSession &session, const QUuid &conversationID)
{
    return session.transaction([&] {
        RoleConversation conversation = session.require<RoleConversation>(conversationID);
        conversation.interruptedAt = session.now();
        RoleConversation stored = session.updateRow(conversation);
        recordOnConversation(session, EventKind::conversationInterrupted, conversationID);
        return stored;
    });
}

Event limitHit(StoreSession &session, const QUuid &conversationID, const std::optional<std::string> &detail)
{
    return session.transaction([&] {
        session.require<RoleConversation>(conversationID);
        return recordOnConversation(session, EventKind::limitHit, conversationID,
                                    detail ? std::optional(oneLine(*detail)) : std::nullopt);
    });
}

Event limitReset(StoreSession &session, const QUuid &conversationID)
{
    return session.transaction([&] {
        session.require<RoleConversation>(conversationID);
        return recordOnConversation(session, EventKind::limitReset, conversationID);
    });
}

} // namespace quorl
