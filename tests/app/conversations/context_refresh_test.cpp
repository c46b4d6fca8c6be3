#include "agent_peer_fixture.h"
#include "app/conversations/context_refresh.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_local_store.h"
#include "core/json/state_json.h"
#include "support/json_value_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeReaction;

const JSONValue summary = JSONValue::decode(R"({"totalTokens": 50000, "maxTokens": 200000, "model": "claude-x",
    "autoCompactThreshold": 180000, "isAutoCompactEnabled": true,
    "categories": [{"name": "Messages", "tokens": 40000, "kind": "messages"}, {"name": "Broken", "tokens": -1}]})");

class ContextRefreshTest : public ::testing::Test {
protected:
    std::shared_ptr<ConversationRuntime> claude()
    {
        auto runtime = peers.conversation(Provider::claude, "S1");
        runtime->setModel("claude-x");
        runtime->localStateChanged = [this](bool immediate) { saves.push_back(immediate); };
        return runtime;
    }

    testing::AgentPeerFixture peers;
    std::vector<bool> saves;
};

TEST_F(ContextRefreshTest, KeepsTheSummaryOfTheSessionItAskedAbout)
{
    peers.bridge.on("session/context", FakeReaction::reply(summary));
    const auto runtime = claude();
    runtime->setContextError("earlier failure");
    saves.clear();
    testing::runTask(refreshContext(peers.model(), runtime));

    EXPECT_EQ(peers.bridge.onlyParams("session/context"),
              JSONValue::makeObject({{"conversationId", uppercaseUUID(runtime->id())},
                                     {"sessionId", "S1"},
                                     {"cwd", peers.project.string()},
                                     {"model", "claude-x"}}));
    ASSERT_TRUE(runtime->contextSnapshot());
    EXPECT_EQ(runtime->contextSnapshot()->total, 50000);
    EXPECT_EQ(runtime->contextSnapshot()->capacity, 200000);
    EXPECT_EQ(runtime->contextSnapshot()->categories.size(), 1u);
    EXPECT_EQ(runtime->contextSnapshot()->captured, peers.base.clock.now());
    EXPECT_EQ(runtime->contextFraction(), 0.25);
    EXPECT_EQ(runtime->contextError(), std::nullopt);
    EXPECT_FALSE(runtime->loadingContext());
    EXPECT_EQ(saves, std::vector<bool>{false});

    // The summary survives a restart in the conversation's local state.
    ASSERT_TRUE(peers.model().flushLocalState(*runtime));
    EXPECT_EQ(peers.model().shared().localStore->read(runtime->id())->contextSnapshot, runtime->contextSnapshot());
}

TEST_F(ContextRefreshTest, FailuresKeepTheOldSummaryAndSayWhy)
{
    struct Case {
        const char *name;
        FakeReaction reaction;
        std::string error;
    };
    const std::vector<Case> cases{
        {"no window size", FakeReaction::reply(JSONValue::decode(R"({"totalTokens": 5, "maxTokens": 0})")),
         "The provider did not return a usable context summary."},
        {"fractional total", FakeReaction::reply(JSONValue::decode(R"({"totalTokens": 1.5, "maxTokens": 9})")),
         "The provider did not return a usable context summary."},
        {"bridge error", FakeReaction::failure(-32000, "Session not found."), "Session not found."},
    };
    for (const Case &test : cases)
        peers.bridge.on("session/context", test.reaction);
    for (const Case &test : cases) {
        const auto runtime = peers.conversation(Provider::claude, "S1");
        const ContextSnapshot old = *ContextSnapshot::fromReply(summary, peers.base.clock.now());
        runtime->setContextSnapshot(old);
        testing::runTask(refreshContext(peers.model(), runtime));
        EXPECT_EQ(runtime->contextError(), test.error) << test.name;
        EXPECT_EQ(runtime->contextSnapshot(), old) << test.name;
        EXPECT_FALSE(runtime->loadingContext()) << test.name;
    }
}

TEST_F(ContextRefreshTest, AReplyForASessionThatChangedMeanwhileIsDropped)
{
    peers.bridge.on("session/context", FakeReaction::reply(summary));
    const auto runtime = claude();
    auto refresh = refreshContext(peers.model(), runtime);
    EXPECT_TRUE(runtime->loadingContext());
    // A second refresh while one runs sends nothing.
    testing::runTask(refreshContext(peers.model(), runtime));
    Conversation record = runtime->record();
    record.sessionID = "S2";
    runtime->setRecord(record);
    testing::runTask(std::move(refresh));
    EXPECT_EQ(runtime->contextSnapshot(), std::nullopt);
    EXPECT_EQ(runtime->contextError(), std::nullopt);
    EXPECT_FALSE(runtime->loadingContext());
    EXPECT_EQ(peers.bridge.received("session/context").size(), 1u);
}

TEST_F(ContextRefreshTest, OnlyClaudeConversationsWithASessionAreAsked)
{
    testing::runTask(refreshContext(peers.model(), peers.conversation(Provider::codex, "T1")));
    testing::runTask(refreshContext(peers.model(), peers.conversation(Provider::claude, std::nullopt)));
    EXPECT_TRUE(peers.bridge.received("session/context").empty());
}

TEST(CodexTokenUsage, KeepsReportsAboutTheRunningOrLatestTurn)
{
    testing::ManualClock clock;
    Conversation record = Conversation::create(Provider::codex, "/tmp", clock.now());
    ConversationRuntime runtime(record, clock);
    std::vector<bool> saves;
    runtime.localStateChanged = [&saves](bool immediate) { saves.push_back(immediate); };
    runtime.setTurnID("turn-1");
    const JSONValue report = JSONValue::decode(R"({"threadId": "T1", "turnId": "turn-1", "tokenUsage": {
        "total": {"totalTokens": 900, "inputTokens": 800, "outputTokens": 100, "cachedInputTokens": 400},
        "last": {"totalTokens": 50000, "inputTokens": 49000, "outputTokens": 1000},
        "modelContextWindow": 200000}})");
    applyCodexTokenUsage(runtime, report, clock.now());
    ASSERT_TRUE(runtime.codexUsage());
    EXPECT_EQ(runtime.codexUsage()->last.total, 50000);
    EXPECT_EQ(runtime.codexUsage()->capacity, 200000);
    EXPECT_EQ(runtime.latestCodexTurnID, "turn-1");
    EXPECT_EQ(saves, std::vector<bool>{false});
    EXPECT_EQ(runtime.contextFraction(), 0.25);

    const std::optional<CodexUsage> kept = runtime.codexUsage();
    JSONValue otherTurn = report;
    otherTurn.set("turnId", "turn-0");
    applyCodexTokenUsage(runtime, otherTurn, clock.now());
    EXPECT_EQ(runtime.codexUsage(), kept);
    EXPECT_EQ(runtime.latestCodexTurnID, "turn-1");
}

} // namespace
} // namespace quorl
