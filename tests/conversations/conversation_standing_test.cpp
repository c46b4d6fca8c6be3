#include "conversations/conversation_standing.h"
#include "core/conversations/conversation.h"
#include "governance/governance_authoring.h"
#include "project/project_knowledge.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ConversationStandingTest, WritesTheRolePreambleByteForByte)
{
    const std::string expected =
        "# What this conversation is\n\n"
        "You are the project manager of this project in Quorl, and this conversation is that role's. "
        "It is about one story of this project's record, id `7F0C-story`. Both are fixed for the conversation's "
        "life: Quorl's record tools act for this role on this subject, whatever else is discussed, and work on "
        "anything else belongs in another conversation.\n\n"
        "Your first message carried that story's record as it stood then, with any plan and pre-reading. If that "
        "message is no longer in your context in full (the conversation was compacted or resumed, and you see a "
        "summary instead), read the record again with the `read_record` tool (kind `story`, id `7F0C-story`) "
        "before you act, and read again any pattern or principle you were given to read first. Never work from a "
        "summary of the record, and never guess the id.\n\n"
        "## Your role: Project manager\n\n"
        "Keep the record true.";
    EXPECT_EQ(ConversationStanding::role(ConversationRole::projectManager, AgentToolSubject{"story", "7F0C-story"},
                                         "Keep the record true."),
              expected);
}

TEST(ConversationStandingTest, AProjectWideRoleReadsReadmeAndTheBundledSkill)
{
    Conversation conversation;
    conversation.role = ConversationRole::planner;
    const std::optional<std::string> text = ConversationStanding::text(conversation);
    ASSERT_TRUE(text);
    const std::string skill = *ProjectKnowledge::skillBody(ConversationRole::planner);
    EXPECT_FALSE(skill.empty());
    EXPECT_FALSE(skill.starts_with("---"));
    EXPECT_EQ(*text,
              "# What this conversation is\n\n"
              "You are the planner of this project in Quorl, and this conversation is that role's. "
              "It is about this project as a whole, not one item, story or epic. Both are fixed for the "
              "conversation's life: Quorl's record tools act for this role on this subject, whatever else is "
              "discussed, and work on anything else belongs in another conversation.\n\n"
              "Your first message carried the project's state as it stood then. If that message is no longer in "
              "your context in full (the conversation was compacted or resumed, and you see a summary instead), "
              "read README.md and the records you need with the `read_record` tool before you act. Never work "
              "from a summary of the record.\n\n"
              "## Your role: Planner\n\n"
                  + skill);
}

TEST(ConversationStandingTest, AdHocConversationsHaveNoneAndDocumentConversationsTheAuthoringStanding)
{
    Conversation adhoc;
    adhoc.subject = AgentToolSubject{"story", "S"};
    EXPECT_EQ(ConversationStanding::text(adhoc), std::nullopt);
    Conversation document;
    document.role = ConversationRole::patternChecker;
    document.document = ".quorl/patterns/naming.md";
    // The document's standing takes precedence over the role's.
    EXPECT_EQ(ConversationStanding::text(document), GovernanceAuthoring::standing(".quorl/patterns/naming.md"));
}

} // namespace
} // namespace quorl
