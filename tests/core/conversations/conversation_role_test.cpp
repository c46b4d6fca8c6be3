#include "core/conversations/conversation_role.h"
#include "core/json/decoding_error.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct RoleCase {
    ConversationRole role;
    const char *raw;
    const char *title;
    std::optional<std::string> skill;
};

TEST(ConversationRole, HasTheTableOfRoles)
{
    const std::vector<RoleCase> table{
        {ConversationRole::projectManager, "project_manager", "Project manager", "quorl-project-manager"},
        {ConversationRole::planner, "planner", "Planner", "quorl-planner"},
        {ConversationRole::coordinator, "coordinator", "Coordinator", "quorl-coordinator"},
        {ConversationRole::developer, "developer", "Developer", "quorl-developer"},
        {ConversationRole::patternChecker, "pattern_checker", "Pattern checker", "quorl-pattern-checker"},
        {ConversationRole::retro, "retro", "Retro", "quorl-retro"},
        {ConversationRole::releaseAgent, "release_agent", "Release agent", "quorl-release-agent"},
        {ConversationRole::adhoc, "adhoc", "Conversation", std::nullopt},
    };
    ASSERT_EQ(allConversationRoles().size(), table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        const RoleCase &expected = table[index];
        SCOPED_TRACE(expected.raw);
        EXPECT_EQ(allConversationRoles()[index], expected.role);
        EXPECT_EQ(rawValue(expected.role), expected.raw);
        EXPECT_EQ(title(expected.role), expected.title);
        EXPECT_EQ(skill(expected.role), expected.skill);
        EXPECT_EQ(conversationRoleFromRawValue(expected.raw), expected.role);
        EXPECT_EQ(decodeConversationRole(encodeConversationRole(expected.role)), expected.role);
    }
}

TEST(ConversationRole, DecodesLegacyValuesAndWritesTheCurrentOnes)
{
    const std::vector<std::pair<const char *, const char *>> legacy{
        {"spike", "planner"},
        {"triage", "planner"},
        {"planner_coordinator", "coordinator"},
        {"reviewer", "pattern_checker"},
    };
    for (const auto &[stored, current] : legacy) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(conversationRoleFromRawValue(stored), std::nullopt);
        const ConversationRole role = decodeConversationRole(JSONValue(stored));
        EXPECT_EQ(encodeConversationRole(role), JSONValue(current));
    }
}

TEST(ConversationRole, RefusesOtherTextNamingItUnchanged)
{
    for (const char *text : {"Planner", " planner", "planner ", "Reviewer", ""}) {
        SCOPED_TRACE(text);
        try {
            decodeConversationRole(JSONValue(text), "role");
            FAIL() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.codingPath(), "role");
            EXPECT_EQ(error.description(), "\u2018" + std::string(text) + "\u2019 is not a conversation role.");
        }
    }
    EXPECT_THROW(decodeConversationRole(JSONValue(true)), DecodingError);
}

} // namespace
} // namespace quorl
