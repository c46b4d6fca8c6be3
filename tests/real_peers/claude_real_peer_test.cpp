#include "app/agents/account_refresh.h"
#include "app/agents/agent_model_list.h"
#include "app/agents/claude_bridge_requests.h"
#include "app/agents/claude_refusal.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "real_peers/real_peer_fixture.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class ClaudePeerTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        const RealPeers &peers = RealPeers::installed();
        if (!peers.claudeMissing.empty())
            GTEST_SKIP() << peers.claudeMissing;
        start(*peers.node, {peers.bridgeScript});
    }

    JSONValue send(const AgentRequest &request) { return call(request.method, request.params); }
    std::string project() const { return (home() / "project").string(); }

    // Starts "Say hello." in a new conversation and returns the
    // conversation's id as the bridge names it.
    std::string startTurn()
    {
        const Conversation record = Conversation::create(Provider::claude, project(), Date());
        ClaudeBridgeRequests::Turn turn;
        turn.messageID = "quorl-message-1";
        turn.text = "Say hello.";
        turn.permissionMode = "default";
        const JSONValue accepted = send(ClaudeBridgeRequests::turnStart(record, turn));
        EXPECT_TRUE(accepted["accepted"].boolean()) << accepted.formatted();
        return uppercaseUUID(record.id);
    }
};

bool eventOf(const JSONValue &message, const std::string &conversation, const char *type)
{
    return message["method"].string() == "session/event" &&
           message["params"]["conversationId"].string() == conversation &&
           message["params"]["event"]["type"].string() == type;
}

TEST_F(ClaudePeerTest, HandshakeReportsProtocolTwoAndTheSdkAgentBinary)
{
    const JSONValue reply = send(ClaudeBridgeRequests::initialize());
    const std::optional<std::string> binary = ClaudeBridgeRequests::claudeBinary(reply);

    ASSERT_TRUE(binary) << reply.formatted();
    EXPECT_TRUE(fs::is_regular_file(*binary)) << *binary;
    EXPECT_EQ(::access(binary->c_str(), X_OK), 0) << *binary;
    EXPECT_THAT(*binary, ::testing::HasSubstr("/node_modules/@anthropic-ai/claude-agent-sdk-"));
}

TEST_F(ClaudePeerTest, AccountReadWithNobodySignedInListsModelsButNoSubscription)
{
    send(ClaudeBridgeRequests::initialize());
    const JSONValue reply = send(ClaudeBridgeRequests::accountRead(project(), claudeConfig().string()));

    EXPECT_FALSE(reply["subscription"].boolean()) << reply.formatted();
    EXPECT_FALSE(AccountRefresh::slotAccount(reply));
    const AgentModelList list = AgentModelList::fromClaudeAccount(reply);
    ASSERT_FALSE(list.models.empty());
    for (const ModelChoice &model : list.models) {
        EXPECT_NE(model.title, "") << model.id;
        EXPECT_TRUE(list.modelEfforts.contains(model.id)) << model.id;
    }
    EXPECT_FALSE(claudeCommands(reply).empty());
}

// Nobody is signed in, so the agent refuses the turn before it needs the
// network; the bridge reports the refusal, the failed result and the
// session going idle.
TEST_F(ClaudePeerTest, TurnWithoutSignInEndsInAnAccountRefusalAndAnIdleSession)
{
    send(ClaudeBridgeRequests::initialize());
    const std::string conversation = startTurn();

    const JSONValue refusal = awaitMessage(
        "the agent's refusal", [&](const JSONValue &message) { return eventOf(message, conversation, "assistant"); },
        60s)["params"]["event"];
    EXPECT_TRUE(refusal["parent_tool_use_id"].isNull());
    EXPECT_TRUE(ClaudeRefusal::isAccountCode(refusal["error"].string().value_or(""))) << refusal.formatted();

    const JSONValue result = awaitMessage(
        "the turn's result", [&](const JSONValue &message) { return eventOf(message, conversation, "result"); },
        30s)["params"]["event"];
    EXPECT_TRUE(result["is_error"].boolean());
    EXPECT_TRUE(result["session_id"].string());
    const bool explained =
        !result["result"].string().value_or("").empty() || !result["errors"].array().empty();
    EXPECT_TRUE(explained) << result.formatted();

    const JSONValue idle = awaitMessage(
        "the session going idle",
        [&](const JSONValue &message) {
            return message["method"].string() == "session/state" &&
                   message["params"]["conversationId"].string() == conversation &&
                   message["params"]["loopState"].string() == "idle";
        },
        30s);
    EXPECT_FALSE(idle["params"]["foreground"].boolean());
    EXPECT_TRUE(idle["params"]["pending"].array().empty());
}

// Signed in (with made-up tokens), the agent sends the turn and meets the
// closed network. Left to itself it would retry for about three minutes;
// the bridge bounds its retries, so the failure reaches the conversation
// within seconds, as an error result explaining the refused connection.
// The retries it announces show the bound.
TEST_F(ClaudePeerTest, TurnThatCannotReachTheNetworkFailsAfterABoundedNumberOfRetries)
{
    writeMadeUpClaudeSignIn();
    send(ClaudeBridgeRequests::initialize());
    const std::string conversation = startTurn();

    const JSONValue result = awaitMessage(
        "the turn's result", [&](const JSONValue &message) { return eventOf(message, conversation, "result"); },
        60s)["params"]["event"];
    EXPECT_TRUE(result["is_error"].boolean()) << result.formatted();
    EXPECT_THAT(result["result"].string().value_or(""), ::testing::HasSubstr("Connection refused"));

    std::size_t retries = 0;
    for (const JSONValue &message : messages)
        if (eventOf(message, conversation, "system") && message["params"]["event"]["subtype"].string() == "api_retry") {
            ++retries;
            EXPECT_EQ(message["params"]["event"]["max_retries"].number(), 3.0);
        }
    EXPECT_GE(retries, 1u);
    EXPECT_LE(retries, 3u);
}

} // namespace
} // namespace quorl::testing
