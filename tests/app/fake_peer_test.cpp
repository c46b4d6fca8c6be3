#include "core/quorl_error.h"
#include "core/rpc/rpc_process.h"
#include "core/rpc/rpc_request_error.h"
#include "fake_peer_script.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <filesystem>

namespace quorl::testing {
namespace {

class FakePeerTest : public ::testing::Test {
protected:
    FakePeerTest()
    {
        connection.setOnExit([this](const std::string &reason) { exits.push_back(reason); });
        connection.setOnMessage([this](const JSONValue &message) { messages.push_back(message); });
    }
    ~FakePeerTest() override
    {
        connection.close();
        waitUntil([this] { return pendingRequests == 0; });
    }

    JSONValue call(const std::string &method, JSONValue params = JSONValue::makeObject())
    {
        return runTask(connection.request(method, std::move(params)));
    }
    std::string failureOf(const std::string &method, JSONValue params = JSONValue::makeObject())
    {
        try {
            call(method, std::move(params));
        } catch (...) {
            return errorDescription(std::current_exception());
        }
        ADD_FAILURE() << method << " did not fail";
        return {};
    }
    // Starts a request that is not awaited; its failure text lands in
    // `lateFailure`.
    void sendUnawaited(const std::string &method)
    {
        ++pendingRequests;
        [](FakePeerTest *test, QCoro::Task<JSONValue> request) -> QCoro::Task<void> {
            try {
                co_await std::move(request);
            } catch (...) {
                test->lateFailure = errorDescription(std::current_exception());
            }
            --test->pendingRequests;
        }(this, connection.request(method, JSONValue::makeObject()));
    }
    bool receivedNotification(std::string_view method) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const JSONValue &message) { return message["method"].string() == method; });
    }

    ManualClock clock;
    RPCProcess connection{clock};
    std::vector<std::string> exits;
    std::vector<JSONValue> messages;
    std::string lateFailure;
    int pendingRequests = 0;
};

TEST_F(FakePeerTest, HandshakesAnswerByDefaultAndEveryMessageIsLogged)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.start(connection);
    const JSONValue reply = call("initialize", JSONValue::makeObject({{"protocolVersion", 2}}));
    EXPECT_EQ(reply["protocolVersion"].integer(), 2);
    EXPECT_TRUE(reply["claudePath"].string());
    EXPECT_EQ(bridge.onlyParams("initialize"), JSONValue::makeObject({{"protocolVersion", 2}}));
    EXPECT_EQ(failureOf("session/read"), "The fake bridge has no answer for session/read.");

    connection.close();
    RPCProcess codexConnection(clock);
    FakePeerScript codex(FakePeer::codex);
    codex.on("thread/start", FakeReaction::reply(JSONValue::makeObject({{"thread", JSONValue::makeObject({{"id", "T1"}})}})));
    codex.start(codexConnection);
    auto codexCall = [&](const std::string &method) {
        return runTask(codexConnection.request(method, JSONValue::makeObject({{"cwd", "/p"}})));
    };
    EXPECT_THROW(codexCall("thread/start"), RPCRequestError) << "requests wait for the initialized notification";
    EXPECT_TRUE(codexCall("initialize").isObject());
    codexConnection.write(JSONValue::makeObject({{"method", "initialized"}}));
    EXPECT_EQ(codexCall("thread/start")["thread"]["id"].string(), "T1");

    std::vector<std::string> methods;
    for (const JSONValue &message : codex.received())
        methods.push_back(message["method"].string().value_or(""));
    EXPECT_EQ(methods, (std::vector<std::string>{"thread/start", "initialize", "initialized", "thread/start"}));
    EXPECT_FALSE(codex.received("initialized").front().objectMembers()->count("id"));
    codexConnection.close();
}

TEST_F(FakePeerTest, ReactionsAreUsedInTurnAndTheLastRepeats)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("session/context", FakeReaction::reply(JSONValue::makeObject({{"totalTokens", 10}})))
        .on("session/context", FakeReaction::failure(-32000, "The session is gone."));
    bridge.start(connection);
    EXPECT_EQ(call("session/context")["totalTokens"].integer(), 10);
    EXPECT_EQ(failureOf("session/context"), "The session is gone.");
    EXPECT_EQ(failureOf("session/context"), "The session is gone.");
    EXPECT_EQ(bridge.received("session/context").size(), 3u);
}

TEST_F(FakePeerTest, StreamsNotificationsAroundTheReplyWithTheRequestsOwnMembers)
{
    FakePeerScript bridge(FakePeer::bridge);
    FakeReaction turn = FakeReaction::reply(
        JSONValue::makeObject({{"accepted", "$params.messageId"}}),
        {notifyStep("session/event", JSONValue::makeObject({{"conversationId", "$params.conversationId"},
                                                            {"event", JSONValue::makeObject({{"type", "result"}})}}))});
    turn.before.push_back(notifyStep(
        "session/state", JSONValue::makeObject({{"conversationId", "$params.conversationId"}, {"loopState", "running"}})));
    bridge.on("turn/start", turn);
    bridge.start(connection);

    const JSONValue reply = call("turn/start", JSONValue::makeObject({{"conversationId", "C1"}, {"messageId", "M1"}}));
    EXPECT_EQ(reply, JSONValue::makeObject({{"accepted", "M1"}}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front()["method"].string(), "session/state") << "sent before the reply";
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[0]["params"]["conversationId"].string(), "C1");
    EXPECT_EQ(messages[1]["method"].string(), "session/event");
    EXPECT_EQ(messages[1]["params"]["conversationId"].string(), "C1");
}

TEST_F(FakePeerTest, ServerRequestsWaitForTheApplicationsAnswerAndRecordIt)
{
    FakePeerScript bridge(FakePeer::bridge);
    const JSONValue call = JSONValue::makeObject(
        {{"conversationId", "$params.conversationId"}, {"tool", "$params.tool"}, {"arguments", JSONValue::makeObject()}});
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {requestStep("tool/call", call, 7),
                                                 notifyStep("test/answered", "$answer")}));
    bridge.start(connection);
    std::vector<JSONValue> toolCalls;
    connection.listen([this](const JSONValue &message) { messages.push_back(message); },
                      [&](RPCIncomingRequest request) -> QCoro::Task<JSONValue> {
                          toolCalls.push_back(request.params);
                          if (request.params["tool"].string() != "note")
                              throw QuorlError("Quorl tools are not connected.");
                          co_return JSONValue::makeObject({{"noted", true}});
                      });

    struct Case {
        std::string tool;
        JSONValue answer;
    };
    const std::vector<Case> cases{
        {"note", JSONValue::makeObject({{"id", 7}, {"result", JSONValue::makeObject({{"noted", true}})}})},
        {"merge", JSONValue::makeObject({{"id", 7},
                                         {"error", JSONValue::makeObject({{"code", -32000},
                                                                          {"message", "Quorl tools are not connected."}})}})},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.tool);
        messages.clear();
        runTask(connection.request("turn/start", JSONValue::makeObject({{"conversationId", "C1"}, {"tool", test.tool}})));
        ASSERT_TRUE(waitUntil([&] { return receivedNotification("test/answered"); }));
        EXPECT_EQ(messages.back()["params"], test.answer) << "the step after the request saw the answer";
        EXPECT_EQ(toolCalls.back(), JSONValue::makeObject({{"conversationId", "C1"}, {"tool", test.tool},
                                                           {"arguments", JSONValue::makeObject()}}));
    }
    EXPECT_EQ(bridge.answer(7), cases.front().answer) << "the first answer to id 7 is in the log";
}

TEST_F(FakePeerTest, ExitsWithTheScriptedStatusOrHangsUntilTheTimeout)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/interrupt", FakeReaction::hangs()).on("turn/start", FakeReaction::exits(3));
    bridge.start(connection);

    sendUnawaited("turn/interrupt");
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/interrupt").size() == 1; }));
    clock.advance(RPCConnection::defaultTimeout);
    ASSERT_TRUE(waitUntil([&] { return pendingRequests == 0; }));
    EXPECT_FALSE(lateFailure.empty()) << "the hanging request ends only by its timeout";

    EXPECT_FALSE(failureOf("turn/start").empty());
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    EXPECT_EQ(exits.front(), "Provider process exited (3). Reconnect to resume saved work.");
}

TEST_F(FakePeerTest, CodexStandsInForTheExecutableWithItsArgumentsAndTheScriptInTheEnvironment)
{
    FakePeerScript codex(FakePeer::codex);
    codex.option("requireInitialized", false)
        .on("account/read", FakeReaction::reply(
                                JSONValue::makeObject({{"account", JSONValue::makeObject({{"type", "chatgpt"}})}}),
                                {requestStep("item/tool/requestUserInput", JSONValue::makeObject({{"turnId", "U1"}}), "a1")}));
    codex.write();
    const std::filesystem::path bin = codex.folder() / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::create_symlink(FakePeerScript::program(FakePeer::codex), bin / "codex");
    const std::vector<std::string> arguments{"app-server", "--stdio", "-c", "model_provider=\"openai\""};
    connection.start((bin / "codex").string(), arguments,
                     {{"PATH", "/usr/bin:/bin"}, {"QUORL_FAKE_SCRIPT", codex.scriptFile().string()}});

    EXPECT_EQ(call("account/read")["account"]["type"].string(), "chatgpt");
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.front()["id"], JSONValue("a1"));
    connection.write(JSONValue::makeObject({{"id", "a1"}, {"result", JSONValue::makeObject({{"answers", JSONValue::makeObject()}})}}));
    ASSERT_TRUE(waitUntil([&] { return codex.answer("a1").has_value(); }));
    EXPECT_EQ((*codex.answer("a1"))["result"], JSONValue::makeObject({{"answers", JSONValue::makeObject()}}));

    const JSONValue started = codex.started();
    std::vector<std::string> seen;
    for (const JSONValue &argument : started["arguments"].array())
        seen.push_back(argument.string().value_or(""));
    EXPECT_EQ(seen, arguments);
    EXPECT_EQ(started["environment"]["PATH"].string(), "/usr/bin:/bin");
}

} // namespace
} // namespace quorl::testing
