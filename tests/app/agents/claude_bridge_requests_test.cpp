#include "app/agents/approval.h"
#include "app/agents/claude_bridge_requests.h"
#include "app/agents/permission_grant.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"
#include "support/failure_of.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

namespace quorl {
namespace {

using Requests = ClaudeBridgeRequests;

const QUuid conversationID = QUuid::fromString(QStringLiteral("0B6F3A52-1C7E-4D3B-9A61-2F5E8C0D4B17"));

Conversation record(ConversationRole role)
{
    Conversation conversation = Conversation::create(Provider::claude, "/work/project/.worktrees/env-1",
                                                     Date(std::chrono::seconds(1'800'000'000)));
    conversation.id = conversationID;
    conversation.role = role;
    return conversation;
}

TEST(ClaudeBridgeRequests, TurnStartCarriesEveryMemberTheConversationHas)
{
    Conversation developer = record(ConversationRole::developer);
    developer.sessionID = "session-1";
    developer.subject = AgentToolSubject{"story", "S-12"};
    Requests::Turn turn;
    turn.messageID = "M-1";
    turn.text = "Build it.";
    turn.permissionMode = "acceptEdits";
    turn.model = "opus";
    turn.effort = "high";
    turn.instructions = "Standing preamble.";
    turn.projectRoot = "/work/project";
    turn.attachmentBlocks = {JSONValue::makeObject({{"type", "image"}})};
    turn.configDir = "/state/claude-accounts/account-2";
    turn.mcpServers = JSONValue::makeObject({{"quorl-credentials", JSONValue::makeObject({{"type", "stdio"}})}});

    const AgentRequest request = Requests::turnStart(developer, turn);
    EXPECT_EQ(request.method, "turn/start");
    EXPECT_EQ(request.params, JSONValue::decode(R"({
        "conversationId": "0B6F3A52-1C7E-4D3B-9A61-2F5E8C0D4B17",
        "messageId": "M-1",
        "cwd": "/work/project/.worktrees/env-1",
        "text": "Build it.",
        "sessionId": "session-1",
        "role": "developer",
        "subject": {"kind": "story", "id": "S-12"},
        "instructions": "Standing preamble.",
        "model": "opus",
        "permissionMode": "acceptEdits",
        "projectRoot": "/work/project",
        "effort": "high",
        "content": [{"type": "text", "text": "Build it."}, {"type": "image"}],
        "configDir": "/state/claude-accounts/account-2",
        "mcpServers": {"quorl-credentials": {"type": "stdio"}}})"));
}

TEST(ClaudeBridgeRequests, TurnStartLeavesOutWhatTheConversationLacks)
{
    Requests::Turn turn;
    turn.messageID = "M-2";
    turn.permissionMode = "bypassPermissions";
    turn.mcpServers = JSONValue::makeObject();
    EXPECT_EQ(Requests::turnStart(record(ConversationRole::adhoc), turn).params, JSONValue::decode(R"({
        "conversationId": "0B6F3A52-1C7E-4D3B-9A61-2F5E8C0D4B17", "messageId": "M-2",
        "cwd": "/work/project/.worktrees/env-1", "text": "", "permissionMode": "bypassPermissions",
        "effort": ""})"));

    turn.attachmentBlocks = {JSONValue::makeObject({{"type", "image"}})};
    EXPECT_EQ(Requests::turnStart(record(ConversationRole::adhoc), turn).params["content"],
              JSONValue::decode(R"([{"type": "image"}])"))
        << "a message of only an image sends no empty text block";
}

TEST(ClaudeBridgeRequests, HandshakeNeedsProtocolVersionTwoAsANumber)
{
    struct Case {
        const char *reply;
        std::string failure;
        std::optional<std::string> claudePath;
    };
    const std::vector<Case> cases{
        {R"({"protocolVersion": 2, "claudePath": "/opt/claude"})", "", "/opt/claude"},
        {R"({"protocolVersion": 2.0})", "", std::nullopt},
        {R"({"protocolVersion": 2, "claudePath": 5})", "", std::nullopt},
        {R"({"protocolVersion": "2", "claudePath": "/opt/claude"})", "Claude bridge protocol mismatch.", std::nullopt},
        {R"({"protocolVersion": 3})", "Claude bridge protocol mismatch.", std::nullopt},
        {R"({})", "Claude bridge protocol mismatch.", std::nullopt},
    };
    EXPECT_EQ(Requests::initialize(), (AgentRequest{"initialize", JSONValue::makeObject({{"protocolVersion", 2}})}));
    for (const Case &test : cases) {
        std::optional<std::string> path;
        EXPECT_EQ(testing::failureOf([&] { path = Requests::claudeBinary(JSONValue::decode(test.reply)); }), test.failure)
            << test.reply;
        EXPECT_EQ(path, test.claudePath) << test.reply;
    }
}

TEST(ClaudeBridgeRequests, ApprovalAnswerSendsAGrantOnlyWithAnAllowedAnswer)
{
    Approval approval;
    approval.requestID = "approval-7";
    approval.title = "Bash";
    const auto grant = PermissionGrant::commandPrefix("git status");
    const std::map<std::string, std::string> answers{{"Which branch?", "main"}};

    const JSONValue allowed = Requests::approvalRespond(approval, true, answers, grant).params;
    EXPECT_EQ(allowed["id"], JSONValue("approval-7"));
    EXPECT_EQ(allowed["allow"], JSONValue(true));
    EXPECT_EQ(allowed["answers"], JSONValue::makeObject({{"Which branch?", "main"}}));
    EXPECT_EQ(allowed["updatedPermissions"], grant.updates("Bash", {}));

    EXPECT_EQ(Requests::approvalRespond(approval, false, {}, grant),
              (AgentRequest{"approval/respond", JSONValue::makeObject({{"id", "approval-7"},
                                                                      {"allow", false},
                                                                      {"answers", JSONValue::makeObject()}})}));
    EXPECT_FALSE(Requests::approvalRespond(approval, true, {}, std::nullopt).params.objectMembers()->count("updatedPermissions"));
}

TEST(ClaudeBridgeRequests, HistoryRewritesAcceptOnlyANewSession)
{
    EXPECT_EQ(Requests::forkTitle("Plan the release"), "Plan the release (fork)");
    EXPECT_FALSE(Requests::sessionFork(conversationID, "S1", "/p", "T (fork)", std::nullopt)
                     .params.objectMembers()
                     ->count("upToMessageId"));
    EXPECT_EQ(Requests::sessionFork(conversationID, "S1", "/p", "T (fork)", "U9").params["upToMessageId"], JSONValue("U9"));

    const std::string forkFailure = "The provider did not confirm a new session identity. No automatic retry was made.";
    const std::string rollbackFailure = "The provider did not confirm a replacement session. No automatic retry was made.";
    for (const char *reply : {R"({"sessionId": "S1"})", R"({"sessionId": ""})", R"({"sessionId": 5})", R"({})"}) {
        EXPECT_EQ(testing::failureOf([&] { Requests::forkedSession(JSONValue::decode(reply), "S1"); }), forkFailure) << reply;
        EXPECT_EQ(testing::failureOf([&] { Requests::rolledBackSession(JSONValue::decode(reply), "S1"); }), rollbackFailure)
            << reply;
    }
    EXPECT_EQ(Requests::forkedSession(JSONValue::decode(R"({"sessionId": "S2"})"), "S1"), "S2");
    EXPECT_EQ(Requests::rolledBackSession(JSONValue::decode(R"({"sessionId": "S2"})"), "S1"), "S2");
}

TEST(ClaudeBridgeRequests, EveryRequestReachesTheBridgeWithItsMembers)
{
    Approval approval;
    approval.requestID = 12;
    Requests::Turn turn;
    turn.messageID = "M-1";
    turn.text = "Go";
    turn.permissionMode = "plan";
    const std::vector<AgentRequest> requests{
        Requests::turnStart(record(ConversationRole::planner), turn),
        Requests::turnInterrupt(conversationID),
        Requests::approvalRespond(approval, true, {{"q", "a"}}, std::nullopt),
        Requests::sessionRead("S1", "/p"),
        Requests::sessionContext(conversationID, "S1", "/p", ""),
        Requests::accountRead("/p", "/state/claude-accounts/account-2"),
        Requests::sessionFork(conversationID, "S1", "/p", "T (fork)", "U3"),
        Requests::sessionRollback(conversationID, "S1", "/p", "U2", "T"),
        Requests::accountLogout(),
    };
    testing::ManualClock clock;
    RPCProcess connection(clock);
    testing::FakePeerScript bridge(testing::FakePeer::bridge);
    for (const AgentRequest &request : requests)
        bridge.on(request.method, testing::FakeReaction::reply(JSONValue::makeObject()));
    bridge.start(connection);

    EXPECT_EQ(Requests::claudeBinary(testing::runTask(connection.request("initialize", Requests::initialize().params))),
              "/usr/local/bin/claude");
    for (const AgentRequest &request : requests)
        testing::runTask(connection.request(request.method, request.params));
    connection.close();

    for (const AgentRequest &request : requests)
        EXPECT_EQ(bridge.onlyParams(request.method), request.params) << request.method;
    EXPECT_EQ(bridge.onlyParams("session/context")["conversationId"], JSONValue(uppercaseUUID(conversationID)));
}

} // namespace
} // namespace quorl
