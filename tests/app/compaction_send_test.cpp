#include "agent_client_fixture.h"
#include "app/agents/message_dispatch.h"
#include "app/conversations/context_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/usage/compaction_policy.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "support/json_value_printer.h"
#include "support/run_task.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using State = OutgoingMessage::State;

// Compaction turns that reach the fake Claude bridge as ordinary turns.
class CompactionSends : public AgentClientTest {
protected:
    // Saved conversations with a session each, then the root that lists
    // them, connected to the bridge.
    std::vector<std::shared_ptr<ConversationRuntime>> start(FakePeerScript &bridge, int count)
    {
        usePeer(FakePeer::bridge, bridge);
        std::vector<Conversation> saved;
        for (int index = 0; index < count; ++index) {
            Conversation conversation = save(Provider::claude);
            // A conversation with a session has had its first turn, and its
            // title from it.
            conversation.title = "Refactor";
            conversation.sessionID = "session-" + std::to_string(index + 1);
            ConversationRepository(state / "quorl.sqlite").save(conversation);
            saved.push_back(conversation);
        }
        makeRoot();
        runTask(root->connect(Provider::claude));
        std::vector<std::shared_ptr<ConversationRuntime>> runtimes;
        for (const Conversation &conversation : saved)
            runtimes.push_back(runtime(conversation));
        return runtimes;
    }

    void report(ConversationRuntime &conversation, std::int64_t total)
    {
        conversation.setContextSnapshot(
            ContextSnapshot{total, 1'000'000, "claude-opus-4-1", {}, std::nullopt, std::nullopt, clock.now()});
    }

    static std::vector<std::string> turnTexts(const FakePeerScript &bridge)
    {
        std::vector<std::string> texts;
        for (const JSONValue &message : bridge.received("turn/start"))
            texts.push_back(message["params"]["text"].string().value_or(""));
        return texts;
    }

    static JSONValue contextReply(std::int64_t total)
    {
        return JSONValue::makeObject({{"totalTokens", total}, {"maxTokens", 1'000'000}, {"model", "claude-opus-4-1"}});
    }
};

const std::string instruction = CompactionPolicy::instruction(10);

TEST_F(CompactionSends, AContextRefreshAtTheSoftLimitSendsTheCompactionTurn)
{
    struct Case {
        std::int64_t total;
        std::optional<std::string> sender;
    };
    const std::vector<Case> cases{
        {512'000, "Quorl · Compacting at the limit, 512k of 500k"},
        {500'000, "Quorl · Compacting at the limit, 500k of 500k"},
        {499'999, std::nullopt},
    };
    FakePeerScript bridge(FakePeer::bridge);
    for (const Case &test : cases)
        bridge.on("session/context", FakeReaction::reply(contextReply(test.total)));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    const auto conversations = start(bridge, int(cases.size()));
    std::size_t sent = 0;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case &test = cases[index];
        SCOPED_TRACE(test.total);
        const auto &conversation = conversations[index];
        conversation->setDraft("my own words");
        runTask(refreshContext(*root, conversation));
        ASSERT_EQ(conversation->contextSnapshot()->total, test.total);
        if (!test.sender) {
            EXPECT_TRUE(conversation->outgoing().empty());
            EXPECT_EQ(conversation->compactionPending, std::nullopt);
            continue;
        }
        ++sent;
        ASSERT_EQ(conversation->outgoing().size(), 1u);
        const OutgoingMessage turn = conversation->outgoing().front();
        EXPECT_EQ(turn.sender, test.sender);
        EXPECT_EQ(turn.id, conversation->compactionMessageID);
        ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == sent && !conversation->busy(); }));
        const JSONValue params = bridge.received("turn/start").back()["params"];
        EXPECT_EQ(params["text"], JSONValue(instruction));
        EXPECT_EQ(params["messageId"], JSONValue(turn.id));
        EXPECT_EQ(stateOf(*conversation, turn.id), State::accepted);
        EXPECT_EQ(conversation->draft(), "my own words");
        EXPECT_TRUE(conversation->compactionPending);
    }
}

TEST_F(CompactionSends, TheIdleTimerFiresThirtySecondsBeforeTheCacheCools)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    const auto conversations = start(bridge, 2);
    for (const auto &conversation : conversations) {
        report(*conversation, 180'000);
        // An hour's cache, its last request fifty minutes ago.
        conversation->setPromptCache(PromptCacheState{"msg_1", clock.now() - 50min, 3600, 180'000});
        root->considerCompaction(*conversation, clock.now());
    }
    // Any message to the second conversation cancels its timer.
    root->dispatchInput(*conversations[1], message("Carry on", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversations[1]->busy(); }));

    clock.advance(9min + 29s);
    EXPECT_TRUE(conversations[0]->outgoing().empty());
    clock.advance(1s);
    ASSERT_EQ(conversations[0]->outgoing().size(), 1u);
    EXPECT_EQ(conversations[0]->outgoing().front().sender, "Quorl · Compacting before the cache cools, 180k in context");
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 2 && !conversations[0]->busy(); }));
    EXPECT_EQ(turnTexts(bridge), (std::vector<std::string>{"Carry on", instruction}));
    clock.advance(1h);
    EXPECT_EQ(conversations[1]->outgoing().size(), 1u);
}

TEST_F(CompactionSends, AColdSendCompactsFirst)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    const auto conversations = start(bridge, 2);
    // The first cache cools in 20 seconds, the second in ten minutes.
    const std::pair<Duration, std::vector<std::string>> cases[] = {
        {280s, {instruction, "What next?"}},
        {50min, {"What next?"}},
    };
    for (std::size_t index = 0; index < 2; ++index) {
        const auto &conversation = conversations[index];
        const auto &[ago, texts] = cases[index];
        report(*conversation, 180'000);
        conversation->setPromptCache(PromptCacheState{"msg_1", clock.now() - ago, index == 0 ? 300.0 : 3600.0, 1});
        conversation->setDraft("What next?");
        sendDraft(*root, *conversation);
        ASSERT_EQ(conversation->outgoing().size(), texts.size());
        EXPECT_EQ(conversation->outgoing().back().text, "What next?");
        EXPECT_EQ(conversation->draft(), "");
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
        std::vector<std::string> reached;
        for (const JSONValue &turn : bridge.received("turn/start"))
            if (turn["params"]["conversationId"] == JSONValue(uppercaseUUID(conversation->id())))
                reached.push_back(turn["params"]["text"].string().value_or(""));
        EXPECT_EQ(reached, texts) << index;
    }
    EXPECT_EQ(conversations[0]->outgoing().front().sender, "Quorl · Compacting before the cache cools, 180k in context");
}

TEST_F(CompactionSends, AFailedCompactionDispatchClearsThePendingStateSoALaterRefreshCompactsAgain)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::failure(-32000, "The bridge is busy."));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    const auto conversation = start(bridge, 1).front();
    conversation->setDraft("half a thought");
    report(*conversation, 512'000);
    root->considerCompaction(*conversation, clock.now());
    ASSERT_EQ(conversation->outgoing().size(), 1u);
    const std::string first = conversation->outgoing().front().id;
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    EXPECT_EQ(stateOf(*conversation, first), State::rejected);
    EXPECT_EQ(conversation->error(), "The bridge is busy.");
    EXPECT_EQ(conversation->compactionPending, std::nullopt);
    EXPECT_EQ(conversation->compactionMessageID, std::nullopt);
    EXPECT_EQ(conversation->draft(), "half a thought");

    root->considerCompaction(*conversation, clock.now());
    ASSERT_EQ(conversation->outgoing().size(), 2u);
    const std::string second = conversation->outgoing().back().id;
    EXPECT_NE(second, first);
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    EXPECT_EQ(stateOf(*conversation, second), State::accepted);
    EXPECT_EQ(conversation->compactionPending, CompactionReason::atLimit(512'000, 500'000));
    EXPECT_EQ(turnTexts(bridge), (std::vector<std::string>{instruction, instruction}));
}

} // namespace
} // namespace quorl::testing
