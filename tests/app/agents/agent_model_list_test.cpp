#include "app/agents/account_refresh.h"
#include "app/agents/agent_model_list.h"
#include "app/agents/claude_sign_in.h"

#include "support/json_value_printer.h"

namespace quorl {
namespace {

using Efforts = std::map<std::string, std::vector<std::string>>;

TEST(AgentModelList, ReadsClaudeModelsSkippingWhatIsNotAModel)
{
    const JSONValue reply = JSONValue::decode(R"({
        "models": [
            {"value": "opus", "displayName": "Opus", "supportedEffortLevels": ["low", 3, "high"]},
            {"value": "haiku"},
            {"displayName": "No value"},
            {"value": 7, "displayName": "Numbered"},
            {"value": "opus", "displayName": "Opus again", "supportedEffortLevels": ["max"]}
        ],
        "commands": [{"name": "review"}, "compact"]})");
    const AgentModelList list = AgentModelList::fromClaudeAccount(reply);
    EXPECT_EQ(list.models, (std::vector<ModelChoice>{{"opus", "Opus"}, {"haiku", "haiku"}, {"opus", "Opus again"}}));
    EXPECT_EQ(list.modelEfforts, (Efforts{{"opus", {"max"}}, {"haiku", {}}}));
    EXPECT_EQ(claudeCommands(reply), (std::vector<JSONValue>{JSONValue::makeObject({{"name", "review"}}), "compact"}));
}

TEST(AgentModelList, ReadsCodexModelsWithTheirReasoningEfforts)
{
    const JSONValue reply = JSONValue::decode(R"({
        "data": [
            {"id": "gpt-5", "displayName": "GPT-5",
             "supportedReasoningEfforts": [{"reasoningEffort": "low"}, {"effort": "odd"}, {"reasoningEffort": "high"}]},
            {"id": "gpt-5-mini"},
            {"id": null, "displayName": "Nameless"},
            {"id": "gpt-5", "supportedReasoningEfforts": [{"reasoningEffort": "minimal"}]}
        ]})");
    const AgentModelList list = AgentModelList::fromCodexModels(reply);
    EXPECT_EQ(list.models,
              (std::vector<ModelChoice>{{"gpt-5", "GPT-5"}, {"gpt-5-mini", "gpt-5-mini"}, {"gpt-5", "gpt-5"}}));
    EXPECT_EQ(list.modelEfforts, (Efforts{{"gpt-5", {"minimal"}}, {"gpt-5-mini", {}}}));
}

TEST(AgentModelList, RepliesOfAnotherShapeReadAsEmpty)
{
    for (const char *text : {R"({})", R"({"models": {}, "data": "x", "commands": {}})", R"([])", R"("text")"}) {
        const JSONValue reply = JSONValue::decode(text);
        EXPECT_EQ(AgentModelList::fromClaudeAccount(reply), AgentModelList{}) << text;
        EXPECT_EQ(AgentModelList::fromCodexModels(reply), AgentModelList{}) << text;
        EXPECT_TRUE(claudeCommands(reply).empty()) << text;
    }
}

TEST(AccountRefresh, ChangesAnExtraSlotsAccountOnlyForAnActiveSubscription)
{
    const JSONValue signedIn =
        JSONValue::decode(R"({"subscription": true, "email": "me@example.com", "plan": "max", "organization": "Me"})");
    const auto state = AccountRefresh::slotAccount(signedIn);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, ClaudeAccountState::Status::signedIn);
    EXPECT_EQ(state->email, "me@example.com");
    for (const char *text : {R"({"subscription": false, "email": "me@example.com"})", R"({"subscription": "true"})",
                             R"({"email": "me@example.com"})"})
        EXPECT_FALSE(AccountRefresh::slotAccount(JSONValue::decode(text))) << text;
}

TEST(AccountRefresh, NamesTheFailedAccountByItsAddressOrItsSlot)
{
    EXPECT_EQ(AccountRefresh::claudeFailure("me@example.com", "account-2", "Not logged in."),
              "Claude account me@example.com: Not logged in.");
    EXPECT_EQ(AccountRefresh::claudeFailure(std::nullopt, "account-2", "Not logged in."),
              "Claude account account-2: Not logged in.");
    // A refused CLI account without an address reads as one sentence.
    EXPECT_EQ(AccountRefresh::accountFailure(AccountRefresh::cliAccount, "Not logged in."),
              "The Claude CLI's account: Not logged in.");
    EXPECT_EQ(AccountRefresh::accountFailure("me@example.com", "Not logged in."),
              "Claude account me@example.com: Not logged in.");
    EXPECT_FALSE(AccountRefresh::cliHasLogin(ClaudeSignIn{ClaudeSignIn::notSignedInLabel, "", std::nullopt}));
    EXPECT_TRUE(AccountRefresh::cliHasLogin(ClaudeSignIn{"me@example.com", "", "me@example.com"}));
}

} // namespace
} // namespace quorl
