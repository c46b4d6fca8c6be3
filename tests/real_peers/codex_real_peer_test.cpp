#include "app/agents/agent_model_list.h"
#include "app/agents/codex_requests.h"
#include "conversations/conversation_permissions.h"
#include "conversations/transcript/codex_transcript.h"
#include "core/conversations/subscription_policy.h"
#include "real_peers/real_peer_fixture.h"
#include "support/failure_of.h"

#include <algorithm>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class CodexPeerTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        const RealPeers &peers = RealPeers::installed();
        if (!peers.codex)
            GTEST_SKIP() << peers.codexMissing;
        writeCodexSettings();
        start(*peers.codex, {"app-server", "--stdio", "-c", "model_provider=\"openai\""});
    }

    // The start procedure's handshake: "initialize", then "initialized"
    // once the reply is in.
    JSONValue handshake()
    {
        const AgentRequest initialize = CodexRequests::initialize();
        JSONValue reply = call(initialize.method, initialize.params);
        connection->write(CodexRequests::initializedNotification());
        return reply;
    }

    JSONValue send(const AgentRequest &request) { return call(request.method, request.params); }

    std::string project() const { return (home() / "project").string(); }
    ConversationPermissions::CodexPolicy policy() const { return {"default", project()}; }

    std::string startThread()
    {
        return CodexRequests::threadIdentity(send(CodexRequests::openThread(std::nullopt, project(), policy(), "")));
    }
};

bool sameParam(const JSONValue &message, const char *method, const char *key, const std::string &value)
{
    return message["method"].string() == method && message["params"][key].string() == value;
}

// A notification that carries the turn object itself.
std::function<bool(const JSONValue &)> ofTurn(const char *method, const std::string &turn)
{
    return [=](const JSONValue &message) {
        return message["method"].string() == method && message["params"]["turn"]["id"].string() == turn;
    };
}

TEST_F(CodexPeerTest, HandshakeIsAnsweredAndTheInitializedNotificationAccepted)
{
    const JSONValue reply = handshake();

    EXPECT_THAT(reply["userAgent"].string().value_or(""), ::testing::StartsWith("quorl_native_poc/"));
    EXPECT_EQ(reply["codexHome"].string(), codexHome().string());
    // A server that had refused the notification would not answer further.
    EXPECT_TRUE(send(CodexRequests::accountRead()).isObject());
    EXPECT_TRUE(exits.empty());
}

TEST_F(CodexPeerTest, NobodySignedInIsRefusedByTheSubscriptionPolicy)
{
    handshake();
    const JSONValue account = send(CodexRequests::accountRead());

    EXPECT_TRUE(account["account"].isNull());
    EXPECT_TRUE(account["requiresOpenaiAuth"].boolean());
    EXPECT_EQ(failureOf([&] { SubscriptionPolicy::requireCodex(account); }),
              "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not switch to API billing.");
}

TEST_F(CodexPeerTest, ModelListBecomesOurModelsWithTheirEfforts)
{
    handshake();
    const JSONValue reply = send(CodexRequests::modelList());
    const AgentModelList list = AgentModelList::fromCodexModels(reply);

    ASSERT_FALSE(list.models.empty());
    ASSERT_EQ(list.models.size(), reply["data"].array().size());
    std::vector<std::string> defaults;
    for (const JSONValue &model : reply["data"].array()) {
        const std::string id = model["id"].string().value_or("");
        ASSERT_TRUE(list.modelEfforts.contains(id)) << id;
        const std::vector<std::string> &efforts = list.modelEfforts.at(id);
        EXPECT_FALSE(efforts.empty()) << id;
        if (const auto effort = model["defaultReasoningEffort"].string()) {
            EXPECT_THAT(efforts, ::testing::Contains(*effort)) << id;
        }
        if (model["isDefault"].boolean())
            defaults.push_back(id);
    }
    // Codex marks one default model; we keep its order, so the person sees
    // it where Codex lists it, under its own title.
    ASSERT_EQ(defaults.size(), 1u);
    const auto listed = std::find_if(list.models.begin(), list.models.end(),
                                     [&](const ModelChoice &choice) { return choice.id == defaults.front(); });
    ASSERT_NE(listed, list.models.end());
    EXPECT_NE(listed->title, "");
}

TEST_F(CodexPeerTest, ThreadStartIsAnsweredAndAnnouncedWithTheSameThread)
{
    handshake();
    const std::string thread = startThread();

    EXPECT_FALSE(thread.empty());
    const JSONValue started = awaitMessage(
        "\"thread/started\" of the new thread",
        [&](const JSONValue &message) {
            return message["method"].string() == "thread/started" && message["params"]["thread"]["id"].string() == thread;
        },
        10s);
    EXPECT_EQ(started["params"]["thread"]["cwd"].string(), project());
}

// With the network closed Codex keeps retrying the turn: it reports each
// retry as an error it will retry itself, and the turn ends only when it is
// interrupted.
TEST_F(CodexPeerTest, TurnWithoutNetworkReportsRetriesUntilInterrupted)
{
    handshake();
    const std::string thread = startThread();
    const std::string messageID = "quorl-message-1";
    const JSONValue reply = send(CodexRequests::turnStart(
        thread, messageID, CodexRequests::turnInput("Say hello.", {}), policy(), "", ""));
    const std::string turn = reply["turn"]["id"].string().value_or("");
    ASSERT_FALSE(turn.empty()) << reply.formatted();

    const JSONValue started = awaitMessage("\"turn/started\" of the turn", ofTurn("turn/started", turn), 10s);
    EXPECT_EQ(started["params"]["threadId"].string(), thread);

    const JSONValue userItem = awaitMessage(
        "the user message item",
        [&](const JSONValue &message) {
            return sameParam(message, "item/completed", "turnId", turn) &&
                   message["params"]["item"]["type"].string() == "userMessage";
        },
        10s);
    const auto entry = CodexTranscript::entry(userItem["params"]["item"], home() / "attachments");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, messageID);

    const JSONValue retry = awaitMessage(
        "an \"error\" of the turn", [&](const JSONValue &message) { return sameParam(message, "error", "turnId", turn); },
        30s);
    EXPECT_EQ(retry["params"]["threadId"].string(), thread);
    EXPECT_TRUE(retry["params"]["willRetry"].boolean());
    EXPECT_THAT(retry["params"]["error"]["message"].string().value_or(""), ::testing::Not(::testing::IsEmpty()));

    send(CodexRequests::turnInterrupt(thread, turn));
    const JSONValue completed = awaitMessage("\"turn/completed\" of the turn", ofTurn("turn/completed", turn), 20s);
    EXPECT_EQ(completed["params"]["threadId"].string(), thread);
    EXPECT_EQ(completed["params"]["turn"]["status"].string(), "interrupted");
}

} // namespace
} // namespace quorl::testing
