#include "agent_peer_fixture.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/conversations/conversation_refresh.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/json/state_json.h"
#include "core/text/utf8_text.h"
#include "support/json_value_printer.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeReaction;
using testing::signedInCodexAccount;

using Efforts = std::map<std::string, std::vector<std::string>>;

const JSONValue claudeAccount = JSONValue::decode(R"({"email": "me@example.com", "subscription": true,
    "models": [{"value": "opus", "displayName": "Opus", "supportedEffortLevels": ["low", 3, "high"]},
               {"value": "haiku"}, {"displayName": "no value"}],
    "commands": [{"name": "review"}]})");


class ConversationRefreshTest : public ::testing::Test {
protected:
    testing::AgentPeerFixture peers;
};

TEST_F(ConversationRefreshTest, AClaudeRefreshListsModelsThenLoadsHistoryAndContext)
{
    peers.bridge.on("account/read", FakeReaction::reply(claudeAccount))
        .on("session/read",
            FakeReaction::reply(JSONValue::decode(
                R"({"messages": [{"type": "assistant", "uuid": "M1", "message": {"content": "Hi"}}]})")))
        .on("session/context", FakeReaction::reply(JSONValue::decode(R"({"totalTokens": 10, "maxTokens": 100})")));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->setError("earlier failure");
    testing::runTask(refreshConversation(peers.model(), runtime, false));

    EXPECT_EQ(peers.bridge.onlyParams("account/read"), JSONValue::makeObject({{"cwd", peers.project.string()}}));
    EXPECT_EQ(runtime->models(), (std::vector<ModelChoice>{{"opus", "Opus"}, {"haiku", "haiku"}}));
    EXPECT_EQ(runtime->modelEfforts(), (Efforts{{"opus", {"low", "high"}}, {"haiku", {}}}));
    EXPECT_EQ(runtime->commands(), std::vector<JSONValue>{JSONValue::makeObject({{"name", "review"}})});
    EXPECT_EQ(runtime->connection(), "Subscription connected");
    EXPECT_EQ(runtime->error(), std::nullopt);
    EXPECT_FALSE(runtime->loadingHistory());
    ASSERT_EQ(runtime->entries().size(), 1u);
    EXPECT_EQ(runtime->entries()[0].id, "M1");
    ASSERT_TRUE(runtime->contextSnapshot());
    EXPECT_EQ(runtime->contextSnapshot()->total, 10);
    EXPECT_EQ(peers.model().shared().claudeAccount().email, "me@example.com");
}

// The folder of a merged story's developer went with its environment: the
// conversation opens as its saved history and says so, and nothing that
// would start the agent in that folder is asked of it.
TEST_F(ConversationRefreshTest, AConversationWhoseFolderIsGoneOpensAsItsHistoryAndStartsNothing)
{
    peers.bridge.on("account/read", FakeReaction::reply(claudeAccount))
        .on("session/read",
            FakeReaction::reply(JSONValue::decode(
                R"({"messages": [{"type": "assistant", "uuid": "M1", "message": {"content": "Merged."}}]})")))
        .on("session/context", FakeReaction::reply(JSONValue::decode(R"({"totalTokens": 10, "maxTokens": 100})")));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    const std::string gone = (peers.project.parent_path() / "environments" / "2").string();
    Conversation record = runtime->record();
    record.project = gone;
    runtime->setRecord(record);
    testing::runTask(refreshConversation(peers.model(), runtime, false));

    EXPECT_TRUE(peers.bridge.received("account/read").empty());
    EXPECT_TRUE(peers.bridge.received("session/context").empty());
    EXPECT_EQ(runtime->notice(), "Its folder " + gone
                                     + " no longer exists, so this conversation shows its history and starts nothing "
                                       "there.");
    EXPECT_EQ(runtime->error(), std::nullopt);
    EXPECT_FALSE(runtime->loadingHistory());
    ASSERT_EQ(runtime->entries().size(), 1u);
    EXPECT_EQ(runtime->entries()[0].id, "M1");
}

// A folder named in bytes that are not UTF-8 cannot go to the agent, whose
// messages are UTF-8 text: nothing is sent and the conversation says why.
TEST_F(ConversationRefreshTest, AFolderNotNamedInUTF8IsNotSentToTheAgentAndTheConversationSaysWhy)
{
    peers.project = peers.base.makeProject("caf\xe9");
    peers.bridge.on("account/read", FakeReaction::reply(claudeAccount));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    testing::runTask(refreshConversation(peers.model(), runtime, false));

    EXPECT_TRUE(peers.bridge.received("account/read").empty());
    ASSERT_TRUE(runtime->error());
    EXPECT_TRUE(runtime->error()->ends_with(": The name or text \"" + replacingInvalidUTF8(peers.project.string())
                                            + "\" holds bytes that are not UTF-8 (shown as \uFFFD), and Quorl "
                                              "writes it only as UTF-8 text; rename the folder or file so named."))
        << *runtime->error();
    EXPECT_EQ(runtime->notice(), std::nullopt);
}

TEST_F(ConversationRefreshTest, ACodexRefreshWithoutSessionListsModelsOnly)
{
    peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
        .on("model/list", FakeReaction::reply(JSONValue::decode(R"({"data": [
            {"id": "gpt-a", "displayName": "A", "supportedReasoningEfforts": [{"reasoningEffort": "low"}, {}]},
            {"id": 7, "displayName": "not listed"},
            {"id": "gpt-a", "supportedReasoningEfforts": [{"reasoningEffort": "high"}]}]})")));
    const auto runtime = peers.conversation(Provider::codex, std::nullopt);
    testing::runTask(refreshConversation(peers.model(), runtime, true));

    EXPECT_EQ(peers.codex.onlyParams("model/list"), JSONValue::makeObject({{"limit", 100}}));
    EXPECT_EQ(runtime->models(), (std::vector<ModelChoice>{{"gpt-a", "A"}, {"gpt-a", "gpt-a"}}));
    EXPECT_EQ(runtime->modelEfforts(), (Efforts{{"gpt-a", {"high"}}}));
    EXPECT_EQ(runtime->connection(), "Subscription connected");
    EXPECT_FALSE(runtime->loadingHistory());
    EXPECT_TRUE(peers.codex.received("thread/read").empty());
}

TEST_F(ConversationRefreshTest, ACodexAccountWithoutSubscriptionNeedsAttention)
{
    peers.codex.on("account/read", FakeReaction::reply(JSONValue::decode(R"({"account": {"type": "apiKey"}})")));
    const auto runtime = peers.conversation(Provider::codex, "T1");
    runtime->setModels({{"kept", "Kept"}});
    testing::runTask(refreshConversation(peers.model(), runtime, false));

    EXPECT_EQ(runtime->connection(), "Needs attention");
    EXPECT_EQ(runtime->error(), "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not "
                                "switch to API billing.");
    EXPECT_EQ(runtime->models(), (std::vector<ModelChoice>{{"kept", "Kept"}}));
    EXPECT_FALSE(runtime->loadingHistory());
    EXPECT_TRUE(peers.codex.received("model/list").empty());
    EXPECT_TRUE(peers.codex.received("thread/read").empty());
}

TEST(FailedClaudeRefresh, NamesTheAccountAndRecordsItsState)
{
    struct Case {
        const char *name;
        bool otherSlot;
        std::optional<std::string> startFailure;
        std::string error;
    };
    const std::vector<Case> cases{
        {"other slot, read failure", true, std::nullopt, "Claude account account-2: Not logged in. Please run /login."},
        {"primary slot, start failure", false, "Node.js was not found.",
         "Claude account primary: Node.js was not found."},
    };
    for (const Case &test : cases) {
        testing::AgentPeerFixture peers;
        peers.bridge.on("account/read", FakeReaction::failure(-32000, "Not logged in. Please run /login."));
        peers.base.client.startFailure = test.startFailure;
        AppModel &model = peers.model();
        const auto runtime = peers.conversation(Provider::claude, "S1");
        if (test.otherSlot) {
            ClaudeAccountsFile accounts = model.shared().claudeAccounts();
            accounts.slots.push_back({"account-2", std::nullopt});
            accounts.conversations[uppercaseUUID(runtime->id())] = "account-2";
            model.shared().setClaudeAccounts(accounts);
        }
        testing::runTask(refreshConversation(model, runtime, false));
        EXPECT_EQ(runtime->connection(), "Needs attention") << test.name;
        EXPECT_EQ(runtime->error(), test.error) << test.name;
        EXPECT_FALSE(runtime->loadingHistory()) << test.name;
        const ClaudeAccountState state =
            test.otherSlot ? model.shared().claudeSlotAccounts().at("account-2") : model.shared().claudeAccount();
        EXPECT_EQ(state.status, test.otherSlot ? ClaudeAccountState::Status::signedOut
                                               : ClaudeAccountState::Status::failed)
            << test.name;
        EXPECT_TRUE(peers.bridge.received("session/read").empty()) << test.name;
    }
}

TEST_F(ConversationRefreshTest, AnOtherSlotKeepsItsStateWithoutAnActiveSubscription)
{
    JSONValue reply = claudeAccount;
    reply.set("subscription", false);
    peers.bridge.on("account/read", FakeReaction::reply(reply));
    AppModel &model = peers.model();
    const auto runtime = peers.conversation(Provider::claude, std::nullopt);
    ClaudeAccountsFile accounts = model.shared().claudeAccounts();
    accounts.slots.push_back({"account-2", std::nullopt});
    accounts.conversations[uppercaseUUID(runtime->id())] = "account-2";
    model.shared().setClaudeAccounts(accounts);
    testing::runTask(refreshConversation(model, runtime, false));

    const JSONValue sent = peers.bridge.onlyParams("account/read");
    EXPECT_EQ(sent["configDir"].string(), (peers.base.state / "claude-accounts" / "account-2").string());
    EXPECT_EQ(runtime->connection(), "Subscription connected");
    EXPECT_FALSE(model.shared().claudeSlotAccounts().contains("account-2"));
}

TEST_F(ConversationRefreshTest, ABusyConversationIsLeftAlone)
{
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->setDispatching({"message"});
    testing::runTask(refreshConversation(peers.model(), runtime, true));
    EXPECT_EQ(runtime->connection(), "Not connected");
    EXPECT_TRUE(peers.bridge.received().empty());
}

// The model closes while the conversation's folder is looked at away from
// the main thread: the refresh ends there, touching nothing of the model.
TEST_F(ConversationRefreshTest, AModelClosedWhileTheFolderIsLookedAtEndsTheRefresh)
{
    const auto runtime = peers.conversation(Provider::claude, "S1");
    QCoro::Task<void> refreshing = refreshConversation(peers.model(), runtime, false);
    ASSERT_TRUE(runtime->loadingHistory());
    peers.closeModel();
    ASSERT_TRUE(testing::waitUntil([&] { return refreshing.isReady(); }));
    EXPECT_FALSE(runtime->loadingHistory());
    EXPECT_TRUE(peers.bridge.received().empty());
}

} // namespace
} // namespace quorl
