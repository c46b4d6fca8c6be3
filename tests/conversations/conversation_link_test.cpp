#include "conversations/conversation_header_state.h"
#include "conversations/conversation_link.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ConversationHeaderStateTest, ReadsOnlyItsExactWords)
{
    EXPECT_EQ(conversationHeaderStateFromRawValue("Waiting on you"), ConversationHeaderState::waitingOnYou);
    for (ConversationHeaderState state : allConversationHeaderStates())
        EXPECT_EQ(conversationHeaderStateFromRawValue(rawValue(state)), state);
    for (const char *text : {"waiting on you", "Idle ", "", "idle", "ERROR"})
        EXPECT_EQ(conversationHeaderStateFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(rawValue(allConversationHeaderStates().front()), "Idle");
    EXPECT_EQ(rawValue(allConversationHeaderStates().back()), "Error");
}

TEST(ConversationRoleWordTest, ShowsTheRoleUnlessTheTitleSaysIt)
{
    struct Case {
        ConversationRole role;
        const char *title;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {ConversationRole::developer, "DEVELOPER", std::nullopt},
        {ConversationRole::developer, "Developer notes", "developer"},
        {ConversationRole::planner, "Planner", std::nullopt},
        {ConversationRole::planner, "Planner: onboarding", "planner"},
        {ConversationRole::patternChecker, "Pattern Checker", std::nullopt},
        {ConversationRole::releaseAgent, "Ship 2.1", "release agent"},
        {ConversationRole::projectManager, "", "project manager"},
        {ConversationRole::adhoc, "Conversation", std::nullopt},
        {ConversationRole::adhoc, "Anything", std::nullopt},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ConversationRoleWord::chip(each.role, each.title), each.expected) << each.title;
}

const QUuid conversation("{7C9E6679-7425-40DE-944B-E07FC1F90AE7}");

TEST(ConversationLinkTest, WritesAndReadsConversationLinks)
{
    EXPECT_EQ(ConversationLink::of(conversation), "quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    EXPECT_EQ(ConversationLink::conversationID(ConversationLink::of(conversation)), conversation);
}

TEST(ConversationLinkTest, ParsesAndRefusesConversationLinks)
{
    struct Case {
        const char *url;
        std::optional<QUuid> expected;
    };
    const Case cases[] = {
        {"quorl-native-poc://chat/7c9e6679-7425-40de-944b-e07fc1f90ae7", conversation},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7/", conversation},
        {"QUORL-NATIVE-POC://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://Chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7?x=1", std::nullopt},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7?", std::nullopt},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7#top", std::nullopt},
        {"quorl-native-poc://chat:8080/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://ann@chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://:@chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://chat", std::nullopt},
        {"quorl-native-poc://chat/", std::nullopt},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7/more", std::nullopt},
        {"quorl-native-poc://chat/not-a-uuid", std::nullopt},
        {"quorl-native-poc://chat/{7C9E6679-7425-40DE-944B-E07FC1F90AE7}", std::nullopt},
        {"quorl-native-poc://chat/7C9E66797425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"//chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc:/chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
        {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7 ", std::nullopt},
        {"quorl://install-pattern/7C9E6679-7425-40DE-944B-E07FC1F90AE7", std::nullopt},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ConversationLink::conversationID(each.url), each.expected) << each.url;
}

TEST(ConversationLinkTest, ParsesAndRefusesPatternLinks)
{
    struct Case {
        const char *url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"quorl://install-pattern/abc", "abc"},
        {"quorl://install-pattern/abc/", "abc"},
        {"quorl://install-pattern//abc", "abc"},
        {"quorl://install-pattern/swift%20testing", "swift testing"},
        {"quorl://install-pattern/a%2Fb", "a/b"},
        {"quorl://install-pattern/caf%C3%A9", "café"},
        {"quorl://install-pattern/a/b", std::nullopt},
        {"quorl://install-pattern", std::nullopt},
        {"quorl://install-pattern/", std::nullopt},
        {"quorl://install-pattern/%2Fabc", std::nullopt},
        {"quorl://install-pattern/%2E%2Eabc", std::nullopt},
        {"quorl://install-pattern/a..b", std::nullopt},
        {"quorl://install-pattern/a%3Fb", std::nullopt},
        {"quorl://install-pattern/%ZZ", std::nullopt},
        {"quorl://install-pattern/abc%", std::nullopt},
        {"quorl://install-pattern/abc%4", std::nullopt},
        {"quorl://install-pattern/%FF", std::nullopt},
        {"quorl://install-pattern/abc?x=1", std::nullopt},
        {"quorl://install-pattern/abc#x", std::nullopt},
        {"quorl://install-pattern:1/abc", std::nullopt},
        {"quorl://me@install-pattern/abc", std::nullopt},
        {"Quorl://install-pattern/abc", std::nullopt},
        {"quorl://Install-Pattern/abc", std::nullopt},
        {"quorl://install-pattern/a b", std::nullopt},
        {"quorl-native-poc://install-pattern/abc", std::nullopt},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ConversationLink::patternID(each.url), each.expected) << each.url;
}

} // namespace
} // namespace quorl
