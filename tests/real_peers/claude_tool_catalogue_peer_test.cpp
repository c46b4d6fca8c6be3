#include "app/agents/claude_bridge_requests.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/tools/tool_catalogue.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "lifecycle/engine/tools/tool_schemas.h"
#include "real_peers/real_peer_fixture.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QProcess>

#include <fstream>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

const std::string toolPrefix = "mcp__quorl__";

// The real agent behind the bridge talks to a stand-in of the model's
// service on loopback, which records each request as the agent sent it:
// the tools it offers the model, with their descriptions and schemas, and
// the tool results it hands back.
class ClaudeToolCatalogueTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        const RealPeers &peers = RealPeers::installed();
        if (!peers.claudeMissing.empty())
            GTEST_SKIP() << peers.claudeMissing;
        const fs::path portFile = home() / "messages-api.port";
        m_service.start(QString::fromLatin1(systemPython),
                        {QString::fromStdString(testSourcePath("fakes/fake_messages_api.py")),
                         QString::fromStdString(portFile.string()), QString::fromStdString(log().string())});
        ASSERT_TRUE(waitUntil([&] { return fs::exists(portFile); }, 20s)) << "the stand-in service did not start";
        std::string port;
        std::ifstream(portFile) >> port;

        RPCConnection::Environment environment = this->environment();
        environment["ANTHROPIC_BASE_URL"] = "http://127.0.0.1:" + port;
        environment["ANTHROPIC_API_KEY"] = "made-up-key";
        environment["NO_PROXY"] = environment["no_proxy"] = "127.0.0.1,localhost";
        // Every tool goes to the model with the first request, not behind
        // a search the stand-in would have to play.
        environment["ENABLE_TOOL_SEARCH"] = "false";
        connection = std::make_unique<RPCProcess>(SystemClock::shared());
        connection->setOnMessage([this](const JSONValue &message) { messages.push_back(message); });
        connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
        connection->start(*peers.node, {peers.bridgeScript}, environment);
        call("initialize", JSONValue::makeObject({{"protocolVersion", 2}}));
    }

    void TearDown() override
    {
        connection.reset();
        m_service.kill();
        m_service.waitForFinished(5000);
    }

    fs::path log() const { return home() / "messages-api.jsonl"; }

    std::vector<JSONValue> requests() const
    {
        std::vector<JSONValue> read;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);)
            read.push_back(JSONValue::decode(line));
        return read;
    }

    // Starts one turn of a new conversation of the role and serves the
    // bridge until its result: approvals are granted, and a tool call is
    // answered as the engine answers it, by reading the arguments by the
    // tool's schema.
    void turn(ConversationRole role, const std::string &text)
    {
        Conversation record = Conversation::create(Provider::claude, home().string(), Date());
        record.role = role;
        ClaudeBridgeRequests::Turn turn;
        turn.messageID = "quorl-message-1";
        turn.text = text;
        turn.permissionMode = "default";
        const AgentRequest request = ClaudeBridgeRequests::turnStart(record, turn);
        ASSERT_TRUE(call(request.method, request.params)["accepted"].boolean());
        const std::string conversation = uppercaseUUID(record.id);
        bool ended = false;
        while (!ended) {
            std::vector<JSONValue> pending;
            const bool seen = waitUntil(
                [&] {
                    for (; m_handled < messages.size(); ++m_handled) {
                        const JSONValue &message = messages[m_handled];
                        const std::string method = message["method"].string().value_or("");
                        if (method == "approval/request" || method == "tool/call")
                            pending.push_back(message);
                        if (method == "session/event" && message["params"]["conversationId"].string() == conversation
                            && message["params"]["event"]["type"].string() == "result")
                            ended = true;
                    }
                    return ended || !pending.empty() || !exits.empty();
                },
                90s);
            ASSERT_TRUE(seen && exits.empty()) << "the turn of " << rawValue(role) << " did not end";
            for (const JSONValue &message : pending)
                serve(message);
        }
    }

    void serve(const JSONValue &message)
    {
        if (message["method"].string() == "approval/request") {
            call("approval/respond", JSONValue::makeObject({{"id", message["params"]["id"]}, {"allow", true}}));
            return;
        }
        const std::string tool = message["params"]["tool"].string().value_or("");
        toolCalls.push_back(message["params"]);
        try {
            const ToolArguments arguments = ToolArguments::ofCall(tool, message["params"]["arguments"]);
            arguments.object("about");
            arguments.text("text");
            connection->reply(message["id"], JSONValue::makeObject());
        } catch (const QuorlError &refusal) {
            connection->replyError(message["id"], refusal.what());
        }
    }

    std::vector<JSONValue> toolCalls;

private:
    QProcess m_service;
    std::size_t m_handled = 0;
};

std::vector<std::string> allowedTools(ConversationRole role)
{
    std::vector<std::string> allowed;
    for (const std::string &tool : ToolCatalogue::list()) {
        const auto row = ToolCatalogue::permissions().find(tool);
        if (row == ToolCatalogue::permissions().end() || row->second.roles.contains(role))
            allowed.push_back(tool);
    }
    return allowed;
}

// Each role's conversation offers the model exactly the tools the role may
// call, each with the catalogue's description and input schema as the SDK
// serialises them; and a call that breaks the schema comes back to the
// model as the engine's one sentence naming the argument.
TEST_F(ClaudeToolCatalogueTest, EachRoleOffersItsToolsWithTheirSchemasAndABrokenCallComesBackAsOneSentence)
{
    for (const ConversationRole role : allConversationRoles()) {
        SCOPED_TRACE(std::string(rawValue(role)));
        const std::size_t before = requests().size();
        turn(role, role == ConversationRole::developer ? "Call note." : "Say hello.");
        if (HasFatalFailure())
            return;
        const std::vector<JSONValue> sent = requests();
        std::optional<JSONValue> offered;
        for (std::size_t index = before; index < sent.size() && !offered; ++index)
            for (const JSONValue &tool : sent[index]["body"]["tools"].array())
                if (tool["name"].string().value_or("").starts_with(toolPrefix))
                    offered = sent[index]["body"]["tools"];
        ASSERT_TRUE(offered) << "no request of this turn offered Quorl's tools";

        std::vector<std::string> names;
        for (const JSONValue &tool : offered->array()) {
            const std::string name = tool["name"].string().value_or("");
            if (!name.starts_with(toolPrefix))
                continue;
            names.push_back(name.substr(toolPrefix.size()));
            SCOPED_TRACE(names.back());
            const JSONValue *entry = nullptr;
            for (const JSONValue &candidate : toolCatalogue()["tools"].array())
                if (candidate["name"].string() == names.back())
                    entry = &candidate;
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(tool["description"], (*entry)["description"]);
            JSONValue schema = JSONValue::makeObject();
            for (const auto &[key, value] : *tool["input_schema"].objectMembers())
                if (key != "$schema" && key != "additionalProperties")
                    schema.set(key, value);
            EXPECT_EQ(schema, (*entry)["input"]);
        }
        std::vector<std::string> expected = allowedTools(role);
        std::sort(expected.begin(), expected.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }

    ASSERT_EQ(toolCalls.size(), 1u);
    EXPECT_EQ(toolCalls[0]["tool"].string(), "note");
    EXPECT_EQ(toolCalls[0]["role"].string(), "developer");
    std::optional<JSONValue> result;
    for (const JSONValue &request : requests())
        for (const JSONValue &message : request["body"]["messages"].array())
            for (const JSONValue &block : message["content"].array())
                if (block["type"].string() == "tool_result")
                    result = block;
    ASSERT_TRUE(result) << "the tool's answer never went back to the model";
    EXPECT_TRUE((*result)["is_error"].boolean());
    std::string text = (*result)["content"].string().value_or("");
    for (const JSONValue &part : (*result)["content"].array())
        text += part["text"].string().value_or("");
    EXPECT_EQ(text, "note: about must be an object.");
}

} // namespace
} // namespace quorl::testing
