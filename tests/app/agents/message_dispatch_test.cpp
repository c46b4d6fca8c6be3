#include "agent_client_fixture.h"
#include "app/agents/agent_answers.h"
#include "app/conversations/conversation_runtime.h"
#include "core/conversations/conversation_repository.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QPointer>

namespace quorl::testing {
namespace {

using State = OutgoingMessage::State;

// The peer holds its reply to opening the thread on a question to the
// person, so the project can close while the send waits for it.
TEST_F(AgentClientTest, ClosingTheProjectWhileACodexSendWaitsLeavesTheMessageRejected)
{
    FakePeerScript codexPeer(FakePeer::codex);
    codexPeer.on("account/read", FakeReaction::reply(JSONValue::makeObject(
                                     {{"account", JSONValue::makeObject({{"type", "chatgpt"}})}})));
    FakeReaction held = FakeReaction::reply(
        JSONValue::makeObject({{"thread", JSONValue::makeObject({{"id", "thread-1"}})}}));
    held.before = {requestStep("item/commandExecution/requestApproval",
                               JSONValue::makeObject({{"threadId", "thread-1"},
                                                      {"command", "make"},
                                                      {"availableDecisions", JSONValue::makeArray({"accept"})}}),
                               5)};
    codexPeer.on("thread/resume", held);
    usePeer(FakePeer::codex, codexPeer);
    Conversation saved = save(Provider::codex);
    saved.sessionID = "thread-1";
    ConversationRepository(state / "quorl.sqlite").save(saved);
    makeRoot();
    QPointer<AppModel> session(root->openSession(project));
    ASSERT_TRUE(session);
    const auto conversation = runtime(saved);
    session->dispatchInput(*conversation, message("Build it", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->approvals().empty(); }));

    root->closeSession(*session);
    ASSERT_FALSE(session);
    auto answer = answerApproval(*root, conversation, conversation->approvals().front().id, true, {}, std::nullopt);
    ASSERT_TRUE(answer);
    runTask(std::move(*answer));
    ASSERT_TRUE(waitUntil([&] { return stateOf(*conversation, "MESSAGE-1") == State::rejected; }));
    EXPECT_EQ(conversation->error(), "Quorl closed before the message was sent.");
    EXPECT_TRUE(codexPeer.received("turn/start").empty());
}

} // namespace
} // namespace quorl::testing
