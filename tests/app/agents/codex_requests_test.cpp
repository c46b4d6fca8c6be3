#include "app/agents/codex_requests.h"
#include "conversations/composer/conversation_attachment.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"
#include "support/failure_of.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

namespace quorl {
namespace {

using Policy = ConversationPermissions::CodexPolicy;

ConversationAttachment attachment(std::string mediaType, std::optional<std::string> path)
{
    ConversationAttachment file;
    file.id = "file-1";
    file.name = "file";
    file.mediaType = std::move(mediaType);
    if (path)
        file.path = *path;
    return file;
}

TEST(CodexRequests, HandshakeIntroducesTheClientThenSaysInitialized)
{
    EXPECT_EQ(CodexRequests::initialize().method, "initialize");
    EXPECT_EQ(CodexRequests::initialize().params, JSONValue::decode(R"({
        "clientInfo": {"name": "quorl_native_poc", "title": "Quorl", "version": "0.1.0"},
        "capabilities": {"experimentalApi": false}})"));
    EXPECT_EQ(CodexRequests::initializedNotification().encode(), R"({"method":"initialized"})");
    EXPECT_EQ(CodexRequests::accountRead(), (AgentRequest{"account/read", JSONValue::makeObject()}));
    EXPECT_EQ(CodexRequests::modelList(), (AgentRequest{"model/list", JSONValue::makeObject({{"limit", 100}})}));
}

TEST(CodexRequests, TurnInputNamesStoredFilesAndAttachesStoredImages)
{
    const auto notes = attachment("text/plain", "/state/Attachments/A-notes.txt");
    const auto image = attachment("image/png", "/state/Attachments/B-shot.png");
    const auto unsaved = attachment("image/jpeg", std::nullopt);
    const auto unsavedFile = attachment("application/pdf", std::nullopt);
    struct Case {
        const char *name;
        std::string text;
        std::vector<ConversationAttachment> attachments;
        const char *expected;
    };
    const std::vector<Case> cases{
        {"text alone", "Fix it.", {}, R"([{"type":"text","text":"Fix it."}])"},
        {"text, a file and an image",
         "Fix it.",
         {image, notes, unsaved, unsavedFile},
         R"([{"type":"text","text":"Fix it.\n\nAttached file: /state/Attachments/A-notes.txt"},)"
         R"({"type":"localImage","path":"/state/Attachments/B-shot.png"}])"},
        {"only an image", "", {image}, R"([{"type":"localImage","path":"/state/Attachments/B-shot.png"}])"},
        {"only a file", "", {notes, notes},
         R"([{"type":"text","text":"Attached file: /state/Attachments/A-notes.txt\n\nAttached file: /state/Attachments/A-notes.txt"}])"},
        {"nothing stored", "", {unsaved}, R"([])"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(CodexRequests::turnInput(test.text, test.attachments), JSONValue::decode(test.expected)) << test.name;
}

TEST(CodexRequests, ThreadAndTurnRequestsCarryThePolicyOfTheMode)
{
    const Policy standard("default", "/p");
    EXPECT_EQ(CodexRequests::openThread(std::nullopt, "/p", standard, ""),
              (AgentRequest{"thread/start", JSONValue::decode(R"({"cwd": "/p", "modelProvider": "openai",
                  "approvalPolicy": "untrusted", "sandbox": "workspace-write"})")}));
    EXPECT_EQ(CodexRequests::openThread("T1", "/p", standard, "gpt-5"),
              (AgentRequest{"thread/resume", JSONValue::decode(R"({"cwd": "/p", "modelProvider": "openai",
                  "approvalPolicy": "untrusted", "sandbox": "workspace-write", "model": "gpt-5", "threadId": "T1"})")}));

    const JSONValue input = CodexRequests::turnInput("Go", {});
    JSONValue expected = JSONValue::makeObject({{"threadId", "T1"},
                                                {"clientUserMessageId", "M1"},
                                                {"input", input},
                                                {"approvalPolicy", "untrusted"},
                                                {"sandboxPolicy", standard.sandboxPolicy}});
    EXPECT_EQ(CodexRequests::turnStart("T1", "M1", input, standard, "", ""), (AgentRequest{"turn/start", expected}));
    expected.set("model", "gpt-5");
    expected.set("effort", "high");
    EXPECT_EQ(CodexRequests::turnStart("T1", "M1", input, standard, "gpt-5", "high").params, expected);
    EXPECT_EQ(CodexRequests::turnSteer("T1", "U4", "M2", input),
              (AgentRequest{"turn/steer", JSONValue::makeObject({{"threadId", "T1"},
                                                                 {"expectedTurnId", "U4"},
                                                                 {"clientUserMessageId", "M2"},
                                                                 {"input", input}})}));
    EXPECT_EQ(CodexRequests::turnInterrupt("T1", "U4"),
              (AgentRequest{"turn/interrupt", JSONValue::makeObject({{"threadId", "T1"}, {"turnId", "U4"}})}));
}

TEST(CodexRequests, RepliesConfirmOnlyTheThreadTheyMust)
{
    const std::string unconfirmedFork = "The provider did not confirm a new session identity. No automatic retry was made.";
    const std::string notResumed = "Codex did not resume the selected conversation. No rollback was requested.";
    const std::string notReverted = "Codex did not confirm the conversation identity.";
    struct Case {
        const char *reply;
        std::string identity;
        std::string fork;
        std::string resumed;
    };
    const std::vector<Case> cases{
        {R"({"thread": {"id": "T1"}})", "", unconfirmedFork, ""},
        {R"({"thread": {"id": "T2"}})", "", "", notResumed},
        {R"({"thread": {"id": ""}})", "", unconfirmedFork, notResumed},
        {R"({"thread": {"id": 1}})", "Codex did not return a thread identity.", unconfirmedFork, notResumed},
        {R"({"id": "T1"})", "Codex did not return a thread identity.", unconfirmedFork, notResumed},
    };
    for (const Case &test : cases) {
        const JSONValue reply = JSONValue::decode(test.reply);
        EXPECT_EQ(testing::failureOf([&] { CodexRequests::threadIdentity(reply); }), test.identity) << test.reply;
        EXPECT_EQ(testing::failureOf([&] { CodexRequests::forkedThread(reply, "T1"); }), test.fork) << test.reply;
        EXPECT_EQ(testing::failureOf([&] { CodexRequests::confirmResumed(reply, "T1"); }), test.resumed) << test.reply;
        EXPECT_EQ(testing::failureOf([&] { CodexRequests::confirmReverted(reply, "T1"); }),
                  test.resumed.empty() ? "" : notReverted)
            << test.reply;
    }
    EXPECT_EQ(CodexRequests::forkedThread(JSONValue::decode(R"({"thread": {"id": "T2"}})"), "T1"), "T2");
}

TEST(CodexRequests, HistoryRequestsPageFullTurnsAndRewritesNameTheirTurns)
{
    EXPECT_EQ(CodexRequests::threadRead("T1", false).params,
              JSONValue::makeObject({{"threadId", "T1"}, {"includeTurns", false}}));
    const JSONValue first = JSONValue::decode(R"({"threadId": "T1", "limit": 100, "sortDirection": "asc", "itemsView": "full"})");
    EXPECT_EQ(CodexRequests::turnsList("T1", std::nullopt), (AgentRequest{"thread/turns/list", first}));
    JSONValue next = first;
    next.set("cursor", "c2");
    EXPECT_EQ(CodexRequests::turnsList("T1", "c2").params, next);

    const Policy plan("plan", "/p");
    EXPECT_EQ(CodexRequests::threadFork("T1", "/p", plan, std::nullopt),
              (AgentRequest{"thread/fork", JSONValue::decode(R"({"threadId": "T1", "cwd": "/p", "modelProvider": "openai",
                  "approvalPolicy": "untrusted", "sandbox": "read-only"})")}));
    EXPECT_EQ(CodexRequests::threadFork("T1", "/p", plan, "U3").params["lastTurnId"], JSONValue("U3"));
    EXPECT_EQ(CodexRequests::resumeForRevert("T1", "/p", plan, ""),
              (AgentRequest{"thread/resume", JSONValue::decode(R"({"threadId": "T1", "cwd": "/p", "modelProvider": "openai",
                  "approvalPolicy": "untrusted", "sandbox": "read-only", "excludeTurns": true})")}));
    EXPECT_EQ(CodexRequests::resumeForRevert("T1", "/p", plan, "gpt-5").params["model"], JSONValue("gpt-5"));
    EXPECT_EQ(CodexRequests::threadRevert("T1", "U3"),
              (AgentRequest{"thread/revert", JSONValue::makeObject({{"threadId", "T1"}, {"beforeTurnId", "U3"}})}));
}

TEST(CodexRequests, RequestsAndRefusalsReachCodexAsSent)
{
    const Policy bypass("bypassPermissions", "/p");
    const JSONValue input = CodexRequests::turnInput("Go", {});
    const std::vector<AgentRequest> requests{
        CodexRequests::accountRead(),
        CodexRequests::openThread(std::nullopt, "/p", bypass, ""),
        CodexRequests::turnStart("T1", "M1", input, bypass, "gpt-5", ""),
        CodexRequests::turnSteer("T1", "U1", "M2", input),
        CodexRequests::modelList(),
    };
    testing::ManualClock clock;
    RPCProcess connection(clock);
    std::vector<JSONValue> serverRequests;
    connection.setOnMessage([&](const JSONValue &message) { serverRequests.push_back(message); });
    testing::FakePeerScript codex(testing::FakePeer::codex);
    for (const AgentRequest &request : requests)
        if (request.method != "model/list")
            codex.on(request.method, testing::FakeReaction::reply(JSONValue::makeObject()));
    codex.on("model/list", testing::FakeReaction::reply(
                               JSONValue::makeObject(), {testing::requestStep("item/unknown/request", JSONValue::makeObject(), 12),
                                                         testing::requestStep("item/tool/requestUserInput",
                                                                              JSONValue::makeObject(), "q1")}));
    codex.start(connection);

    const AgentRequest handshake = CodexRequests::initialize();
    testing::runTask(connection.request(handshake.method, handshake.params));
    connection.write(CodexRequests::initializedNotification());
    for (const AgentRequest &request : requests)
        testing::runTask(connection.request(request.method, request.params));
    ASSERT_TRUE(testing::waitUntil([&] { return !serverRequests.empty(); }));
    connection.write(CodexRequests::refusal(serverRequests.front()["id"]));
    ASSERT_TRUE(testing::waitUntil([&] { return serverRequests.size() == 2; }));
    connection.write(CodexRequests::invalidParams(serverRequests.back()["id"], "Codex sent an incomplete question request."));
    ASSERT_TRUE(testing::waitUntil([&] { return codex.answer("q1").has_value(); }));
    connection.close();

    EXPECT_EQ(codex.onlyParams("initialize"), handshake.params);
    EXPECT_EQ(codex.received("initialized").size(), 1u);
    for (const AgentRequest &request : requests)
        EXPECT_EQ(codex.onlyParams(request.method), request.params) << request.method;
    EXPECT_EQ(codex.answer(12), JSONValue::decode(
                                    R"({"id": 12, "error": {"code": -32601, "message": "This prototype does not support this request."}})"));
    EXPECT_EQ(codex.answer("q1"), JSONValue::decode(
                                      R"({"id": "q1", "error": {"code": -32602, "message": "Codex sent an incomplete question request."}})"));
}

} // namespace
} // namespace quorl
