#include "app/agents/claude_bridge_requests.h"
#include "app/agents/codex_requests.h"
#include "conversations/composer/conversation_attachment.h"
#include "conversations/conversation_permissions.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "real_peers/real_peer_fixture.h"
#include "real_peers/scripted_model_service.h"
#include "support/wait_until.h"

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// The real bridge and SDK against the scripted service: one turn of a
// developer conversation whose scenario calls Quorl's note tool, answered
// here as the engine would answer it.
class ScriptedModelServiceTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        if (!RealPeers::installed().claudeMissing.empty())
            GTEST_SKIP() << RealPeers::installed().claudeMissing;
    }

    // Starts the bridge against the service, with what the case adds to
    // its environment.
    void startBridge(ScriptedModelService &service, const RPCConnection::Environment &extra = {})
    {
        RPCConnection::Environment environment = this->environment();
        service.serveClaude(environment);
        for (const auto &[name, value] : extra)
            environment[name] = value;
        connection = std::make_unique<RPCProcess>(SystemClock::shared());
        connection->setOnMessage([this](const JSONValue &message) { messages.push_back(message); });
        connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
        connection->start(*RealPeers::installed().node, {RealPeers::installed().bridgeScript}, environment);
        call("initialize", JSONValue::makeObject({{"protocolVersion", 2}}));
    }

    // Sends one message into the developer conversation; its id as the
    // bridge names it.
    std::string send(const Conversation &record, const std::string &messageID, const std::string &text)
    {
        ClaudeBridgeRequests::Turn turn;
        turn.messageID = messageID;
        turn.text = text;
        turn.permissionMode = "default";
        const AgentRequest request = ClaudeBridgeRequests::turnStart(record, turn);
        call(request.method, request.params);
        return uppercaseUUID(record.id);
    }

    static Conversation developerConversation(const fs::path &folder)
    {
        Conversation record = Conversation::create(Provider::claude, folder.string(), Date());
        record.role = ConversationRole::developer;
        return record;
    }

    // Plays the turn and returns the result event's params.
    JSONValue turn(ScriptedModelService &service, const std::string &text, const JSONValue &toolReply)
    {
        startBridge(service);
        const std::string conversation = send(developerConversation(home() / "project"), "quorl-message-1", text);
        std::size_t handled = 0;
        std::optional<JSONValue> result;
        waitUntil(
            [&] {
                for (; handled < messages.size(); ++handled) {
                    const JSONValue &message = messages[handled];
                    const std::string method = message["method"].string().value_or("");
                    if (method == "approval/request")
                        call("approval/respond", JSONValue::makeObject({{"id", message["params"]["id"]}, {"allow", true}}));
                    else if (method == "tool/call")
                        connection->reply(message["id"], toolReply);
                    else if (method == "session/event" && message["params"]["conversationId"].string() == conversation
                             && message["params"]["event"]["type"].string() == "result")
                        result = message["params"]["event"];
                }
                return result || !exits.empty();
            },
            120s);
        EXPECT_TRUE(result) << "the turn did not end";
        return result.value_or(JSONValue());
    }
};

JSONValue noteScenario(const std::string &expect)
{
    const JSONValue about = JSONValue::makeObject({{"kind", "item"}, {"id", "12345678"}});
    return JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
        {{"role", "developer"},
         {"match", "Note the parser."},
         {"turns", JSONValue::makeArray({JSONValue::makeObject({{"steps", JSONValue::makeArray({
             JSONValue::makeObject({{"say", "I note it."}}),
             JSONValue::makeObject({{"call", "note"},
                                    {"arguments", JSONValue::makeObject({{"about", about}, {"text", "Parsed."}})},
                                    {"expect", expect}}),
             JSONValue::makeObject({{"say", "Noted."}})})}})})}})})}});
}

// A tool result that holds what the step expects lets the turn go on to
// its last words; one that does not fails the scenario at that step, by
// its role, turn and number, and the agent is told so.
TEST_F(ScriptedModelServiceTest, AToolResultIsCheckedAgainstTheStepThatCalledIt)
{
    struct Case {
        const char *expect;
        JSONValue reply;
        std::vector<std::string> failures;
    };
    const std::vector<Case> cases = {
        {"noted", JSONValue::makeObject({{"noted", true}}), {}},
        {"Saved.", JSONValue::makeObject({{"noted", true}}),
         {"developer turn 1 step 2 (note) expected \"Saved.\" in the tool result, which is "
          "\"{\\\"noted\\\":true}\"."}},
    };
    int index = 0;
    for (const Case &example : cases) {
        SCOPED_TRACE(example.expect);
        ScriptedModelService service(home() / ("service-" + std::to_string(++index)), noteScenario(example.expect));
        ASSERT_FALSE(service.address().empty());
        const JSONValue result = turn(service, "Note the parser.", example.reply);
        EXPECT_EQ(service.failures(), example.failures);
        const std::string words = result.encode();
        if (example.failures.empty())
            EXPECT_NE(words.find("Noted."), std::string::npos) << words;
        else
            EXPECT_NE(words.find("step 2 (note)"), std::string::npos) << words;
        connection.reset();
        messages.clear();
    }
}

// A model may hand the agent a text holding half of a surrogate pair; the
// bridge passes it on as an escaped lone surrogate. The tool call still
// arrives, that half read as the replacement character, and the helper,
// which serves every other conversation too, is kept.
TEST_F(ScriptedModelServiceTest, AToolCallHoldingALoneSurrogateArrivesAndKeepsTheHelper)
{
    std::string scenario = noteScenario("noted").encode();
    const std::string plain = "\"Parsed.\"";
    scenario.replace(scenario.find(plain), plain.size(), R"("Parsed \ud83d here.")");
    ScriptedModelService service(home() / "service", scenario);
    ASSERT_FALSE(service.address().empty());
    const JSONValue result = turn(service, "Note the parser.", JSONValue::makeObject({{"noted", true}}));
    EXPECT_TRUE(exits.empty()) << exits.front();
    EXPECT_NE(result.encode().find("Noted."), std::string::npos) << result.encode();
    std::vector<std::string> texts;
    for (const JSONValue &message : messages)
        if (message["method"].string() == "tool/call")
            texts.push_back(message["params"]["arguments"]["text"].string().value_or(""));
    EXPECT_EQ(texts, std::vector<std::string>{"Parsed \uFFFD here."});
}

JSONValue misbehavingScenario(const JSONValue &misbehaviour)
{
    return JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
        {{"role", "developer"},
         {"match", "Read the parser."},
         {"turns", JSONValue::makeArray({JSONValue::makeObject({{"steps", JSONValue::makeArray({
             JSONValue::makeObject({{"say", "Reading the parser now."}}), misbehaviour})}})})}})})}});
}

// The result event of the conversation's turn, once it came.
std::optional<JSONValue> turnResult(const std::vector<JSONValue> &messages, const std::string &conversation)
{
    for (const JSONValue &message : messages)
        if (message["method"].string() == "session/event" && message["params"]["conversationId"].string() == conversation
            && message["params"]["event"]["type"].string() == "result")
            return message["params"]["event"];
    return std::nullopt;
}

// A model service that fails, however it fails, ends the turn with a
// result that names the cause, never one that reads as success and never
// none at all; events and stop reasons the agent does not know pass, and
// the helper serves on.
TEST_F(ScriptedModelServiceTest, AFailingModelServiceEndsTheTurnNamingTheCause)
{
    // One event of the stream, its type its name.
    const auto event = [](const std::string &name, std::initializer_list<std::pair<const std::string, JSONValue>> members) {
        JSONValue data = JSONValue::makeObject(members);
        data.set("type", name);
        return "event: " + name + "\ndata: " + data.encode() + "\n\n";
    };
    const JSONValue message = JSONValue::makeObject(
        {{"id", "msg_odd"}, {"type", "message"}, {"role", "assistant"}, {"model", "scripted"},
         {"content", JSONValue::makeArray({})}, {"stop_reason", nullptr}, {"stop_sequence", nullptr},
         {"usage", JSONValue::makeObject({{"input_tokens", 1}, {"output_tokens", 1}})}});
    const std::string oddStream =
        event("message_start", {{"message", message}})
        + event("ping_of_a_later_version", {{"detail", "new"}})
        + event("content_block_start", {{"index", 0}, {"content_block",
              JSONValue::makeObject({{"type", "text"}, {"text", ""}})}})
        + event("content_block_delta", {{"index", 0}, {"delta",
              JSONValue::makeObject({{"type", "text_delta"}, {"text", "Still here."}})}})
        + event("content_block_stop", {{"index", 0}})
        + event("message_delta", {{"delta", JSONValue::makeObject(
              {{"stop_reason", "a_reason_of_a_later_version"}, {"stop_sequence", nullptr}})},
              {"usage", JSONValue::makeObject({{"output_tokens", 1}})}})
        + event("message_stop", {});
    const auto status = [](int code, const std::string &kind, const std::string &body, const JSONValue &headers) {
        return JSONValue::makeObject({{"misbehave", "status"}, {"status", code}, {"content_type", kind},
                                      {"body", body}, {"headers", headers}});
    };
    const std::string overloaded = R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})";
    const std::string limited = R"({"type":"error","error":{"type":"rate_limit_error","message":"Slow down."}})";
    const std::string unknownKey = R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
    struct Case {
        const char *name;
        JSONValue misbehaviour;
        bool failed;
        const char *words;
    };
    const std::vector<Case> cases = {
        {"an HTML page of status 500",
         status(500, "text/html", "<html><body><h1>500 Internal Server Error</h1></body></html>", JSONValue::makeObject()),
         true, "500"},
        {"overloaded", status(529, "application/json", overloaded, JSONValue::makeObject()), true, "Overloaded"},
        {"too many requests, retry after ten minutes",
         status(429, "application/json", limited, JSONValue::makeObject({{"retry-after", "600"}})), true, "429"},
        {"a key the service does not know", status(401, "application/json", unknownKey, JSONValue::makeObject()), true,
         "API key"},
        {"the connection closed at once", JSONValue::makeObject({{"misbehave", "close"}}), true, "Connection"},
        {"an event and a stop reason of a later version",
         JSONValue::makeObject({{"misbehave", "stream"}, {"stream", oddStream}}), false, "Still here."},
    };
    int index = 0;
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        ScriptedModelService service(home() / ("service-" + std::to_string(++index)),
                                     misbehavingScenario(example.misbehaviour));
        ASSERT_FALSE(service.address().empty());
        // One retry is enough to show that a retried request fails alike.
        startBridge(service, {{"CLAUDE_CODE_MAX_RETRIES", "1"}});
        const std::string conversation = send(developerConversation(home() / "project"), "quorl-message-1",
                                              "Read the parser.");
        ASSERT_TRUE(waitUntil([&] { return turnResult(messages, conversation) || !exits.empty(); }, 120s));
        ASSERT_TRUE(exits.empty()) << exits.front();
        const JSONValue result = *turnResult(messages, conversation);
        EXPECT_EQ(result["is_error"].boolean(), example.failed) << result.encode();
        EXPECT_NE(result["result"].string().value_or("").find(example.words), std::string::npos) << result.encode();
        EXPECT_EQ(service.failures(), std::vector<std::string>());
        connection.reset();
        messages.clear();
    }
}

// A service that stops sending in the middle of its answer holds the turn
// until the person stops it; then the turn ends at once and the helper
// takes the next message.
TEST_F(ScriptedModelServiceTest, ATurnWhoseAnswerStallsEndsWhenStopped)
{
    const JSONValue scenario = JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
        {{"role", "developer"},
         {"match", "Read the parser."},
         {"turns", JSONValue::makeArray({
             JSONValue::makeObject({{"when", "Read the parser."}, {"steps", JSONValue::makeArray({
                 JSONValue::makeObject({{"say", "Reading the parser now."}}),
                 JSONValue::makeObject({{"misbehave", "stall"}})})}}),
             JSONValue::makeObject({{"when", "Go on."}, {"steps", JSONValue::makeArray({
                 JSONValue::makeObject({{"say", "Going on."}})})}})})}})})}});
    ScriptedModelService service(home() / "service", scenario);
    ASSERT_FALSE(service.address().empty());
    startBridge(service);
    const Conversation record = developerConversation(home() / "project");
    const std::string conversation = send(record, "quorl-message-1", "Read the parser.");
    awaitMessage("the stalled answer's first words",
                 [&](const JSONValue &message) {
                     return message["params"]["event"]["event"]["delta"]["text"].string() == "Reading the parser now.";
                 },
                 60s);
    EXPECT_FALSE(turnResult(messages, conversation)) << "the turn ended while its answer stalled";
    call("turn/interrupt", JSONValue::makeObject({{"conversationId", conversation}}));
    ASSERT_TRUE(waitUntil([&] { return turnResult(messages, conversation) || !exits.empty(); }, 30s))
        << "the stopped turn did not end";
    messages.clear();
    send(record, "quorl-message-2", "Go on.");
    ASSERT_TRUE(waitUntil([&] { return turnResult(messages, conversation) || !exits.empty(); }, 60s));
    EXPECT_TRUE(exits.empty());
    EXPECT_NE(turnResult(messages, conversation)->encode().find("Going on."), std::string::npos);
}

// A bridge killed in the middle of a turn takes the agent program it
// started with it, and before its end is told, from where the connection
// is started again: left running, the agent would stream on for the
// conversation and later write its answer into the same session file as
// the agent started in its place.
TEST_F(ScriptedModelServiceTest, AKilledBridgeEndsItsAgentProgramBeforeItsExitIsTold)
{
    ScriptedModelService service(home() / "service",
                                 misbehavingScenario(JSONValue::makeObject({{"misbehave", "trickle"}})));
    ASSERT_FALSE(service.address().empty());
    startBridge(service);
    send(developerConversation(home() / "project"), "quorl-message-1", "Read the parser.");
    awaitMessage("the streaming answer's first words",
                 [&](const JSONValue &message) {
                     return message["params"]["event"]["event"]["delta"]["text"].string() == "Reading the parser now.";
                 },
                 60s);
    const pid_t bridge = static_cast<pid_t>(*connection->processID());
    std::vector<pid_t> agents;
    for (const Child &child : childrenOf(bridge))
        agents.push_back(child.pid);
    ASSERT_FALSE(agents.empty()) << "the bridge runs no agent program";
    std::optional<std::vector<pid_t>> runningAtTheExit;
    connection->setOnExit([&](const std::string &reason) {
        exits.push_back(reason);
        runningAtTheExit = stillRunning(agents);
    });
    ASSERT_EQ(::kill(bridge, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }, 30s));
    EXPECT_EQ(runningAtTheExit, std::vector<pid_t>());
    const auto readerGone = [&] {
        for (const JSONValue &entry : service.requests())
            if (entry["trickle_ended"].integer())
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(readerGone, 30s)) << "the answer still streams to an agent";
}

// A request that no role of the scenario plays is refused with the
// sentence that says so, never answered with a made-up text.
TEST_F(ScriptedModelServiceTest, ARequestNoRolePlaysIsRefusedNamingItsOpeningText)
{
    ScriptedModelService service(home() / "service", noteScenario("noted"));
    ASSERT_FALSE(service.address().empty());
    const JSONValue result = turn(service, "Write the parser.", JSONValue::makeObject());
    ASSERT_FALSE(service.failures().empty());
    EXPECT_TRUE(service.failures().front().starts_with("No role of the scenario matches this request"))
        << service.failures().front();
    EXPECT_NE(result.encode().find("No role of the scenario matches"), std::string::npos) << result.encode();
}

// The agent may take a message that arrives while it starts a turn into
// that turn: when the turn ends, every message it took is done, so the
// conversation is idle and nothing is left pending as work.
TEST_F(ScriptedModelServiceTest, TwoQuickMessagesTakenIntoOneTurnLeaveTheConversationIdle)
{
    const JSONValue scenario = JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
        {{"role", "developer"},
         {"match", "Read the parser."},
         {"turns", JSONValue::makeArray({JSONValue::makeObject(
                       {{"steps", JSONValue::makeArray({
                            JSONValue::makeObject({{"say", "Reading."}}),
                            JSONValue::makeObject({{"call", "Bash"},
                                                   {"arguments", JSONValue::makeObject({{"command", "sleep 1"},
                                                                                        {"description", "wait"}})},
                                                   {"expect", ""}}),
                            JSONValue::makeObject({{"say", "Both read."}})})}}),
                   JSONValue::makeObject(
                       {{"steps", JSONValue::makeArray({JSONValue::makeObject({{"say", "Read again."}})})}})})}})})}});
    ScriptedModelService service(home() / "service", scenario);
    ASSERT_FALSE(service.address().empty());
    startBridge(service);
    const Conversation record = developerConversation(home() / "project");
    // The second message reaches the agent while the first turn's tool
    // runs, which is when the agent takes it into that turn.
    const std::string conversation = send(record, "quorl-message-1", "Read the parser.");
    send(record, "quorl-message-2", "And the lexer.");
    std::size_t answered = 0;
    const auto approve = [&] {
        for (; answered < messages.size(); ++answered)
            if (messages[answered]["method"].string() == "approval/request")
                call("approval/respond", JSONValue::makeObject({{"id", messages[answered]["params"]["id"]}, {"allow", true}}));
    };

    const auto results = [&] {
        std::size_t count = 0;
        for (const JSONValue &message : messages)
            if (message["method"].string() == "session/event" && message["params"]["conversationId"].string() == conversation
                && message["params"]["event"]["type"].string() == "result")
                ++count;
        return count;
    };
    const auto lastState = [&]() -> std::optional<JSONValue> {
        for (auto message = messages.rbegin(); message != messages.rend(); ++message)
            if ((*message)["method"].string() == "session/state"
                && (*message)["params"]["conversationId"].string() == conversation)
                return (*message)["params"];
        return std::nullopt;
    };
    const auto idle = [&] {
        const auto state = lastState();
        return state && (*state)["loopState"].string() == "idle" && (*state)["pending"].array().empty();
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            approve();
            return (results() >= 1 && idle()) || !exits.empty();
        },
        120s))
        << (lastState() ? lastState()->formatted() : "no state") << " after " << results() << " results";
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE((*lastState())["foreground"].boolean());
    EXPECT_EQ(results(), 1u);
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

// Codex signed in with made-up tokens, its model provider pointed at the
// scripted service: a turn that runs its own shell tool and checks what it
// printed.
class ScriptedCodexTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        if (!RealPeers::installed().codex)
            GTEST_SKIP() << RealPeers::installed().codexMissing;
    }

    std::vector<std::string> approvals;
};

// Its one tool for running things is a script tool whose scripts reach the
// shell; the command's output comes back to the step that checks it.
TEST_F(ScriptedCodexTest, CodexRunsACommandThroughItsScriptToolAndTheStepChecksItsOutput)
{
    const JSONValue scenario = JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
        {{"role", "reviewer"},
         {"match", "Review the parser."},
         {"turns", JSONValue::makeArray({JSONValue::makeObject({{"steps", JSONValue::makeArray({
             JSONValue::makeObject({{"say", "Looking."}}),
             JSONValue::makeObject(
                 {{"call", "exec"},
                  {"input", "const r = await tools.exec_command({cmd: \"echo scripted-$((40 + 2))\"});\n"
                            "text(JSON.stringify(r));"},
                  {"expect", "scripted-42"}}),
             JSONValue::makeObject({{"say", "Reviewed."}})})}})})}})})}});
    ScriptedModelService service(home() / "service", scenario);
    ASSERT_FALSE(service.address().empty());
    // The built-in provider, as Quorl starts Codex, signed in with ChatGPT
    // and pointed at the service.
    std::ofstream(codexHome() / "config.toml")
        << "openai_base_url = \"" << service.address() << "/v1\"\nchatgpt_base_url = \"" << service.address()
        << "/backend-api/\"\ncheck_for_update_on_startup = false\n[analytics]\nenabled = false\n";
    writeMadeUpCodexSignIn();
    RPCConnection::Environment environment = this->environment();
    environment["NO_PROXY"] = environment["no_proxy"] = "127.0.0.1,localhost";
    connection = std::make_unique<RPCProcess>(SystemClock::shared());
    connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
    connection->listen([this](const JSONValue &message) { messages.push_back(message); },
                       [this](RPCIncomingRequest request) -> QCoro::Task<JSONValue> {
                           approvals.push_back(request.method);
                           co_return JSONValue::makeObject({{"decision", "accept"}});
                       });
    connection->start(*RealPeers::installed().codex, {"app-server", "--stdio", "-c", "model_provider=\"openai\""},
                      environment);
    const AgentRequest initialize = CodexRequests::initialize();
    call(initialize.method, initialize.params);
    connection->write(CodexRequests::initializedNotification());
    const std::string project = (home() / "project").string();
    const ConversationPermissions::CodexPolicy policy{"default", project};
    const AgentRequest open = CodexRequests::openThread(std::nullopt, project, policy, "");
    const std::string thread = CodexRequests::threadIdentity(call(open.method, open.params));
    const AgentRequest turn = CodexRequests::turnStart(thread, "quorl-message-1",
                                                       CodexRequests::turnInput("Review the parser.", {}), policy, "", "");
    const std::string turnID = call(turn.method, turn.params)["turn"]["id"].string().value_or("");
    const JSONValue completed = awaitMessage(
        "the turn's end",
        [&](const JSONValue &message) {
            return message["method"].string() == "turn/completed" && message["params"]["turn"]["id"].string() == turnID;
        },
        90s);
    EXPECT_EQ(service.failures(), std::vector<std::string>());
    EXPECT_EQ(completed["params"]["turn"]["status"].string(), "completed") << completed.encode();
    std::string said;
    for (const JSONValue &message : messages)
        if (message["method"].string() == "item/completed" && message["params"]["item"]["type"].string() == "agentMessage")
            said += message["params"]["item"]["text"].string().value_or("") + "\n";
    EXPECT_EQ(said, "Looking.\nReviewed.\n");
}

} // namespace
} // namespace quorl::testing
