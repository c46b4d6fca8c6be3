#include "conversations/conversation_subject.h"

#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

namespace quorl {

std::optional<ConversationSubject> ConversationSubject::of(const Conversation &conversation)
{
    if (!conversation.subject)
        return std::nullopt;
    const AgentToolSubject &subject = *conversation.subject;
    const std::optional<QUuid> id = parseUUID(subject.id);
    if (!id)
        throw QuorlError("This conversation's subject '" + subject.id + "' is not a record id.");
    if (subject.kind == "story")
        return ConversationSubject{Kind::story, *id};
    if (subject.kind == "item")
        return ConversationSubject{Kind::item, *id};
    if (subject.kind == "epic")
        return ConversationSubject{Kind::epic, *id};
    throw QuorlError("This conversation is about a '" + subject.kind + "', which the record does not have.");
}

} // namespace quorl
