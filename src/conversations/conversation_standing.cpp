#include "conversations/conversation_standing.h"

#include "core/conversations/conversation.h"
#include "core/rpc/agent_tool_subject.h"
#include "governance/governance_authoring.h"
#include "project/project_knowledge.h"

#include <QString>

namespace quorl {

namespace {

std::string subjectSentence(const std::optional<AgentToolSubject> &subject)
{
    if (!subject)
        return "It is about this project as a whole, not one item, story or epic.";
    return "It is about one " + subject->kind + " of this project's record, id `" + subject->id + "`.";
}

std::string readingInstruction(const std::optional<AgentToolSubject> &subject)
{
    if (!subject)
        return "Your first message carried the project's state as it stood then. If that message is no longer in "
               "your context in full (the conversation was compacted or resumed, and you see a summary instead), "
               "read README.md and the records you need with the `read_record` tool before you act. Never work "
               "from a summary of the record.";
    return "Your first message carried that " + subject->kind
           + "'s record as it stood then, with any plan and pre-reading. If that message is no longer in your "
             "context in full (the conversation was compacted or resumed, and you see a summary instead), read the "
             "record again with the `read_record` tool (kind `"
           + subject->kind + "`, id `" + subject->id
           + "`) before you act, and read again any pattern or principle you were given to read first. Never work "
             "from a summary of the record, and never guess the id.";
}

} // namespace

std::optional<std::string> ConversationStanding::text(const Conversation &conversation)
{
    // A document's conversation writes that one file, whatever its role.
    if (conversation.document)
        return GovernanceAuthoring::standing(*conversation.document);
    if (conversation.role == ConversationRole::adhoc)
        return std::nullopt;
    const std::optional<std::string> skillText = ProjectKnowledge::skillBody(conversation.role);
    if (!skillText)
        return std::nullopt;
    return role(conversation.role, conversation.subject, *skillText);
}

std::string ConversationStanding::role(ConversationRole role, const std::optional<AgentToolSubject> &subject,
                                       const std::string &skill)
{
    const std::string roleTitle(title(role));
    return "# What this conversation is\n\nYou are the " + QString::fromStdString(roleTitle).toLower().toStdString()
           + " of this project in Quorl, and this conversation is that role's. " + subjectSentence(subject)
           + " Both are fixed for the conversation's life: Quorl's record tools act for this role on this subject, "
             "whatever else is discussed, and work on anything else belongs in another conversation.\n\n"
           + readingInstruction(subject) + "\n\n## Your role: " + roleTitle + "\n\n" + skill;
}

} // namespace quorl
