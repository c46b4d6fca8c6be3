#include "core/conversations/conversation.h"

#include "core/json/state_json.h"

namespace quorl {

Conversation Conversation::create(Provider provider, std::string project, Date now)
{
    Conversation conversation;
    conversation.id = QUuid::createUuid();
    conversation.provider = provider;
    conversation.project = std::move(project);
    conversation.title = "New conversation";
    conversation.created = now;
    return conversation;
}

Date Conversation::recency() const
{
    if (lastActivity && *lastActivity >= created)
        return *lastActivity;
    return created;
}

JSONValue encodeConversation(const Conversation &conversation)
{
    JSONValue object = JSONValue::makeObject({
        {"id", uppercaseUUID(conversation.id)},
        {"provider", encodeProvider(conversation.provider)},
        {"project", conversation.project},
        {"title", conversation.title},
        {"created", referenceSeconds(conversation.created)},
        {"role", encodeConversationRole(conversation.role)},
    });
    if (conversation.sessionID)
        object.set("sessionID", *conversation.sessionID);
    if (conversation.workflowProject)
        object.set("workflowProject", *conversation.workflowProject);
    if (conversation.forkedFrom)
        object.set("forkedFrom", uppercaseUUID(*conversation.forkedFrom));
    if (conversation.lastActivity)
        object.set("lastActivity", referenceSeconds(*conversation.lastActivity));
    if (conversation.pinned)
        object.set("pinned", *conversation.pinned);
    if (conversation.subject)
        object.set("subject", encodeAgentToolSubject(*conversation.subject));
    if (conversation.document)
        object.set("document", *conversation.document);
    return object;
}

Conversation decodeConversation(const JSONValue &value)
{
    const std::string root;
    requireObject(value, root);
    Conversation conversation;
    conversation.id = requiredUUID(value, "id", root);
    conversation.provider = decodeProvider(value["provider"], "provider");
    conversation.sessionID = optionalString(value, "sessionID", root);
    conversation.project = requiredString(value, "project", root);
    conversation.workflowProject = optionalString(value, "workflowProject", root);
    conversation.title = requiredString(value, "title", root);
    conversation.created = requiredDate(value, "created", root);
    conversation.forkedFrom = optionalUUID(value, "forkedFrom", root);
    conversation.lastActivity = optionalDate(value, "lastActivity", root);
    conversation.pinned = optionalBool(value, "pinned", root);
    if (!value["role"].isNull())
        conversation.role = decodeConversationRole(value["role"], "role");
    if (!value["subject"].isNull())
        conversation.subject = decodeAgentToolSubject(value["subject"], "subject");
    conversation.document = optionalString(value, "document", root);
    return conversation;
}

} // namespace quorl
