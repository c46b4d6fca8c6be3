#include "core/conversations/subscription_policy.h"
#include "core/quorl_error.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(SubscriptionPolicy, RemovesExactlyTheTwelveVariables)
{
    std::map<std::string, std::string> environment{
        {"PATH", "/usr/bin"}, {"HOME", "/home/me"}, {"openai_api_key", "lower case stays"}};
    for (std::string_view name : SubscriptionPolicy::removedVariables)
        environment.emplace(std::string(name), "secret");
    const std::map<std::string, std::string> expected{
        {"PATH", "/usr/bin"}, {"HOME", "/home/me"}, {"openai_api_key", "lower case stays"}};
    EXPECT_EQ(SubscriptionPolicy::environment(environment), expected);
    EXPECT_TRUE(SubscriptionPolicy::environment({}).empty());
    EXPECT_EQ(SubscriptionPolicy::removedVariables.front(), "OPENAI_API_KEY");
    EXPECT_EQ(SubscriptionPolicy::removedVariables.back(), "QUORL_TERMINAL_CWD");
}

TEST(SubscriptionPolicy, AcceptsOnlyAChatGPTAccount)
{
    EXPECT_NO_THROW(SubscriptionPolicy::requireCodex(JSONValue::decode(R"({"account":{"type":"chatgpt","x":1}})")));
    for (const char *result : {R"({"account":{"type":"apiKey"}})", R"({"account":{"type":"ChatGPT"}})",
                               R"({"account":{"type":1}})", R"({"account":null})", R"({})", R"({"account":"chatgpt"})",
                               R"(["chatgpt"])", R"("chatgpt")"}) {
        SCOPED_TRACE(result);
        try {
            SubscriptionPolicy::requireCodex(JSONValue::decode(result));
            FAIL() << "accepted";
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and "
                                       "will not switch to API billing.");
        }
    }
}

struct DecisionCase {
    bool allow;
    const char *available;
    const char *word;
};

TEST(CodexApprovalDecision, PicksTheOfferedWordForTheChoice)
{
    const std::vector<DecisionCase> cases{
        {true, R"(["accept","decline"])", "accept"},
        {false, R"(["accept","decline"])", "decline"},
        {false, R"(["accept","cancel"])", "cancel"},
        {false, R"(["cancel","decline"])", "decline"},
        {true, R"([])", "accept"},
        {false, R"([])", "decline"},
        {true, "null", "accept"},
        {false, "null", "decline"},
        {true, R"([1,2])", "accept"},
        {false, R"({"accept":true})", "decline"},
        {true, R"([1,"accept"])", "accept"},
    };
    for (const DecisionCase &item : cases) {
        SCOPED_TRACE(std::string(item.allow ? "allow " : "deny ") + item.available);
        EXPECT_EQ(CodexApprovalDecision::resolve(item.allow, JSONValue::decode(item.available)), item.word);
    }
}

TEST(CodexApprovalDecision, RefusesWhenNoOfferedWordFits)
{
    const std::vector<std::pair<bool, const char *>> cases{
        {true, R"(["decline","cancel"])"},
        {false, R"(["accept"])"},
        {true, R"(["acceptForSession"])"},
    };
    for (const auto &[allow, available] : cases) {
        SCOPED_TRACE(available);
        try {
            CodexApprovalDecision::resolve(allow, JSONValue::decode(available));
            FAIL() << "resolved";
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "This provider approval does not offer a supported one-time decision.");
        }
    }
}

} // namespace
} // namespace quorl
