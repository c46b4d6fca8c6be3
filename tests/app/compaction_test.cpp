#include "app/agents/claude_notifications.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "conversations/conversation_local_store.h"
#include "conversations/conversation_recency.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/compaction_policy.h"
#include "conversations/usage/context_limits.h"
#include "core/json/state_json.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using ReasonKind = CompactionReason::Kind;

// What the application decides about compacting, with every message the
// model sends kept by the recording client.
class CompactionDecisions : public ::testing::Test, protected AppModelFixture {
protected:
    std::shared_ptr<ConversationRuntime> open(Provider provider = Provider::claude)
    {
        if (!root)
            root = makeRoot(false);
        Conversation conversation = Conversation::create(provider, makeProject("project").string(), clock.now());
        conversation.sessionID = "session-" + std::to_string(root->conversations().size() + 1);
        auto runtime = std::make_shared<ConversationRuntime>(conversation, clock);
        RuntimeList listed = root->conversations();
        listed.push_back(runtime);
        root->shared().setConversations(std::move(listed));
        return runtime;
    }

    void report(ConversationRuntime &runtime, std::int64_t total, std::string model = "claude-opus-4-1")
    {
        runtime.setContextSnapshot(ContextSnapshot{total, 1'000'000, std::move(model), {}, std::nullopt, std::nullopt,
                                                   clock.now()});
    }

    // A cache whose last request lies `ago` back, warm for `ttl` seconds.
    void cache(ConversationRuntime &runtime, Duration ago, double ttl = 3600)
    {
        runtime.setPromptCache(PromptCacheState{"msg_1", clock.now() - ago, ttl, 180'000});
    }

    void limits(const std::function<void(ContextLimits &)> &change)
    {
        ContextLimits value;
        change(value);
        root->setContextLimits(value);
    }

    void event(const ConversationRuntime &runtime, JSONValue event)
    {
        handleClaudeMessage(*root, JSONValue::makeObject(
                                       {{"method", "session/event"},
                                        {"params", JSONValue::makeObject({{"conversationId", uppercaseUUID(runtime.id())},
                                                                          {"event", std::move(event)}})}}));
    }

    std::vector<std::string> senders() const
    {
        std::vector<std::string> labels;
        for (const auto &dispatch : client.dispatches)
            labels.push_back(dispatch.request.sender().value_or("You"));
        return labels;
    }

    std::unique_ptr<AppModel> root;
};

TEST_F(CompactionDecisions, IdleAndColdSendCompactionNeedTheModeTheFloorAndANewRequest)
{
    struct Case {
        const char *name;
        std::function<void(ContextLimits &)> limits;
        std::optional<std::int64_t> total;
        std::optional<Duration> ago;
        double ttl;
        // The last landed compaction, relative to the last request.
        std::optional<Duration> compactedAfterRequest;
        // When the idle compaction is due, from now.
        std::optional<Duration> due;
    };
    const auto defaults = [](ContextLimits &) {};
    const std::vector<Case> cases{
        {"cools in ten minutes", defaults, 180'000, 50min, 3600, std::nullopt, 9min + 30s},
        {"cools in twenty seconds", defaults, 180'000, 280s, 300, std::nullopt, 0s},
        {"cooled long ago", defaults, 180'000, 2h, 300, std::nullopt, 0s},
        {"exactly at the floor", defaults, 150'000, 50min, 3600, std::nullopt, 9min + 30s},
        {"one below the floor", defaults, 149'999, 50min, 3600, std::nullopt, std::nullopt},
        {"floor of zero", [](ContextLimits &l) { l.idleFloorTokens = 0; }, 180'000, 2h, 300, std::nullopt, std::nullopt},
        {"at the limit only", [](ContextLimits &l) { l.compactionMode = CompactionMode::atLimit; }, 180'000, 2h, 300,
         std::nullopt, std::nullopt},
        {"off", [](ContextLimits &l) { l.compactionMode = CompactionMode::off; }, 180'000, 2h, 300, std::nullopt,
         std::nullopt},
        {"no context report", defaults, std::nullopt, 2h, 300, std::nullopt, std::nullopt},
        {"no cache state", defaults, 180'000, std::nullopt, 300, std::nullopt, std::nullopt},
        {"compacted at the last request", defaults, 180'000, 2h, 300, 0s, std::nullopt},
        {"compacted after the last request", defaults, 180'000, 2h, 300, 1s, std::nullopt},
        {"a request after the compaction", defaults, 180'000, 2h, 300, -1s, 0s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = open();
        limits(test.limits);
        if (test.total)
            report(*runtime, *test.total);
        if (test.ago)
            cache(*runtime, *test.ago, test.ttl);
        if (test.compactedAfterRequest)
            runtime->compactedAt = clock.now() - *test.ago + *test.compactedAfterRequest;
        const auto due = root->idleCompactionTime(*runtime, clock.now());
        EXPECT_EQ(due, test.due ? std::optional(clock.now() + *test.due) : std::nullopt);

        // A send compacts first exactly when the idle compaction is due now.
        client.dispatches.clear();
        root->compactBeforeSendingIfCold(*runtime, clock.now());
        const bool cold = test.due == Duration(0s);
        ASSERT_EQ(client.dispatches.size(), cold ? 1u : 0u);
        if (cold) {
            EXPECT_EQ(client.dispatches.front().request.sender(),
                      "Quorl · Compacting before the cache cools, " + std::string(*test.total == 150'000 ? "150k" : "180k")
                          + " in context");
            EXPECT_EQ(runtime->compactionPending, CompactionReason::whenIdle(*test.total));
        }
    }
}

TEST_F(CompactionDecisions, LimitCompactionStartsAtTheSoftLimitOfTheReportedModel)
{
    struct Case {
        const char *name;
        std::function<void(ContextLimits &)> limits;
        std::optional<std::int64_t> total;
        std::string model;
        std::optional<std::string> sender;
    };
    const auto defaults = [](ContextLimits &) {};
    const auto opus = [](ContextLimits &l) { l.compactTokenLimitByModel["opus"] = 300'000; };
    const std::vector<Case> cases{
        {"the family's own limit", opus, 300'000, "claude-opus-4-1[1m]", "Quorl · Compacting at the limit, 300k of 300k"},
        {"another family", opus, 300'000, "claude-sonnet-4-5", std::nullopt},
        {"a limit of zero", [](ContextLimits &l) { l.compactTokenLimit = 0; }, 900'000, "claude-sonnet-4-5",
         std::nullopt},
        {"off", [](ContextLimits &l) { l.compactionMode = CompactionMode::off; }, 900'000, "claude-sonnet-4-5",
         std::nullopt},
        {"at the limit only", [](ContextLimits &l) { l.compactionMode = CompactionMode::atLimit; }, 500'000,
         "claude-sonnet-4-5", "Quorl · Compacting at the limit, 500k of 500k"},
        {"no report", defaults, std::nullopt, "", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = open();
        limits(test.limits);
        if (test.total)
            report(*runtime, *test.total, test.model);
        client.dispatches.clear();
        root->considerCompaction(*runtime, clock.now());
        ASSERT_EQ(client.dispatches.size(), test.sender ? 1u : 0u);
        if (!test.sender)
            continue;
        const DispatchRequest &sent = client.dispatches.front().request;
        EXPECT_EQ(sent.sender(), test.sender);
        EXPECT_EQ(sent.text, CompactionPolicy::instruction(10));
        EXPECT_EQ(sent.id, runtime->compactionMessageID);
        EXPECT_FALSE(sent.restoreDraftOnFailure());
        EXPECT_FALSE(sent.clearDraft());
        EXPECT_TRUE(sent.attachments.empty());
    }
}

TEST_F(CompactionDecisions, ALandedLimitCompactionWaitsForUsageBelowTheLimit)
{
    const auto runtime = open();
    runtime->setPermissionMode("plan");
    report(*runtime, 510'000);
    root->considerCompaction(*runtime, clock.now());
    ASSERT_EQ(client.dispatches.size(), 1u);
    EXPECT_EQ(client.dispatches.front().request.permissionMode, "plan");
    event(*runtime, JSONValue::makeObject(
                        {{"type", "system"}, {"subtype", "compact_boundary"}, {"timestamp", "2027-01-15T12:00:00.250Z"}}));
    EXPECT_EQ(runtime->compactionPending, CompactionReason::atLimit(510'000, 500'000));
    EXPECT_EQ(runtime->compactionMessageID, std::nullopt);

    const std::pair<std::int64_t, std::size_t> refreshes[] = {
        // Still at the limit: the landed compaction is not repeated.
        {505'000, 1},
        // Below: the reason is settled, nothing new starts.
        {100'000, 1},
        // At the limit again: a new compaction.
        {520'000, 2},
    };
    for (const auto &[total, dispatches] : refreshes) {
        report(*runtime, total);
        root->considerCompaction(*runtime, clock.now());
        EXPECT_EQ(client.dispatches.size(), dispatches) << total;
    }
    EXPECT_EQ(client.dispatches.back().request.sender(), "Quorl · Compacting at the limit, 520k of 500k");
}

// The three events that end a compaction turn, and those that do not.
TEST_F(CompactionDecisions, TheAgentsEventsSettleTheCompaction)
{
    const Date earlier = clock.now() - 1h;
    struct Case {
        const char *name;
        CompactionReason pending;
        std::function<JSONValue(const std::string &id)> event;
        std::optional<ReasonKind> stillPending;
        bool idCleared;
        std::optional<Date> compactedAt;
    };
    const auto boundary = [](const char *timestamp) {
        return [timestamp](const std::string &) {
            return JSONValue::makeObject({{"type", "system"}, {"subtype", "compact_boundary"}, {"timestamp", timestamp}});
        };
    };
    const auto command = [](const char *state, bool ofCompaction) {
        return [state, ofCompaction](const std::string &id) {
            return JSONValue::makeObject(
                {{"type", "command_lifecycle"}, {"command_uuid", ofCompaction ? id : "OTHER"}, {"state", state}});
        };
    };
    const auto result = [](bool error) {
        return [error](const std::string &) {
            return JSONValue::makeObject({{"type", "result"}, {"is_error", error}, {"result", "Stopped."}});
        };
    };
    const Date stamped = ConversationRecency::timestamp(JSONValue("2027-01-15T12:00:00.250Z")).value();
    const auto idle = CompactionReason::whenIdle(180'000);
    const auto limit = CompactionReason::atLimit(510'000, 500'000);
    const std::vector<Case> cases{
        {"idle boundary", idle, boundary("2027-01-15T12:00:00.250Z"), std::nullopt, true, stamped},
        {"limit boundary", limit, boundary("2027-01-15T12:00:00.250Z"), ReasonKind::limit, true, stamped},
        {"untimed boundary", idle, boundary("soon"), std::nullopt, true, clock.now()},
        {"completed without a boundary", idle, command("completed", true), std::nullopt, true, earlier},
        {"cancelled", limit, command("cancelled", true), std::nullopt, true, earlier},
        {"started", idle, command("started", true), ReasonKind::idle, false, earlier},
        {"another command completed", idle, command("completed", false), ReasonKind::idle, false, earlier},
        {"a failed turn", limit, result(true), std::nullopt, true, earlier},
        {"a successful turn", idle, result(false), ReasonKind::idle, false, earlier},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = open();
        runtime->compactionPending = test.pending;
        runtime->compactionMessageID = "COMPACTION-1";
        runtime->compactedAt = earlier;
        event(*runtime, test.event("COMPACTION-1"));
        EXPECT_EQ(runtime->compactionPending ? std::optional(runtime->compactionPending->kind) : std::nullopt,
                  test.stillPending);
        EXPECT_EQ(!runtime->compactionMessageID, test.idCleared);
        EXPECT_EQ(runtime->compactedAt, test.compactedAt);
    }
}

TEST_F(CompactionDecisions, RefusalsAreSilent)
{
    struct Case {
        const char *name;
        Provider provider;
        std::function<void(ConversationRuntime &)> state;
    };
    const std::vector<Case> cases{
        {"a Codex conversation", Provider::codex, [](ConversationRuntime &) {}},
        {"no session", Provider::claude,
         [](ConversationRuntime &r) {
             Conversation record = r.record();
             record.sessionID.reset();
             r.setRecord(record);
         }},
        {"forking", Provider::claude, [](ConversationRuntime &r) { r.setForking(true); }},
        {"approvals pending", Provider::claude,
         [](ConversationRuntime &r) {
             Approval approval;
             approval.id = QUuid::createUuid();
             r.setApprovals({approval});
         }},
        {"history reload", Provider::claude, [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }},
        {"record save", Provider::claude, [](ConversationRuntime &r) { r.setNeedsRecordSave(true); }},
        {"already pending", Provider::claude,
         [](ConversationRuntime &r) { r.compactionPending = CompactionReason::whenIdle(1); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = open(test.provider);
        test.state(*runtime);
        const auto pending = runtime->compactionPending;
        report(*runtime, 600'000);
        cache(*runtime, 2h, 300);
        client.dispatches.clear();
        root->compact(*runtime, CompactionReason::atLimit(600'000, 500'000));
        root->considerCompaction(*runtime, clock.now());
        root->compactBeforeSendingIfCold(*runtime, clock.now());
        clock.advance(1h);
        EXPECT_TRUE(client.dispatches.empty());
        EXPECT_EQ(runtime->compactionPending, pending);
        EXPECT_EQ(runtime->compactionMessageID, std::nullopt);
        EXPECT_EQ(runtime->error(), std::nullopt);
        EXPECT_EQ(runtime->notice(), std::nullopt);
    }
}

TEST_F(CompactionDecisions, TheIdleTimerRechecksTheConversationWhenItFires)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> meanwhile;
        std::vector<std::string> senders;
    };
    const std::vector<Case> cases{
        {"quiet", [](ConversationRuntime &) {}, {"Quorl · Compacting before the cache cools, 180k in context"}},
        // The count is the one the timer was armed with.
        {"grown meanwhile",
         [this](ConversationRuntime &r) { report(r, 190'000); },
         {"Quorl · Compacting before the cache cools, 180k in context"}},
        {"an approval waits",
         [](ConversationRuntime &r) {
             Approval approval;
             approval.id = QUuid::createUuid();
             r.setApprovals({approval});
         },
         {}},
        {"a message is being sent", [](ConversationRuntime &r) { r.setDispatching({"MESSAGE-1"}); }, {}},
        {"already compacting",
         [](ConversationRuntime &r) { r.compactionPending = CompactionReason::whenIdle(1); },
         {}},
        {"dropped below the floor", [this](ConversationRuntime &r) { report(r, 1'000); }, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = open();
        report(*runtime, 180'000);
        cache(*runtime, 50min);
        client.dispatches.clear();
        root->considerCompaction(*runtime, clock.now());
        EXPECT_TRUE(runtime->idleCompaction.isActive());
        test.meanwhile(*runtime);
        clock.advance(9min + 30s);
        EXPECT_EQ(senders(), test.senders);
        EXPECT_FALSE(runtime->idleCompaction.isActive());
    }
}

TEST_F(CompactionDecisions, AConversationGoneBeforeItsTimerFiresIsLeftAlone)
{
    auto runtime = open();
    report(*runtime, 180'000);
    cache(*runtime, 50min);
    root->considerCompaction(*runtime, clock.now());
    ASSERT_TRUE(runtime->idleCompaction.isActive());
    // The list forgets the conversation; the timer holds it only weakly.
    root->shared().setConversations({});
    const std::weak_ptr<ConversationRuntime> gone = runtime;
    runtime.reset();
    clock.advance(1h);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(client.dispatches.empty());
}

// Each live event is judged against the cache before it, then moves it on;
// the new state is kept in the conversation's local state.
TEST_F(CompactionDecisions, LiveClaudeEventsNoteACooledCacheBeforeTheReply)
{
    const auto runtime = open();
    const Date noon = ConversationRecency::timestamp(JSONValue("2027-01-15T12:00:00Z")).value();
    runtime->setPromptCache(PromptCacheState{"msg_0", noon, 300, 180'000});
    const auto reply = [](const char *uuid, const char *id, JSONValue extra) {
        JSONValue line = JSONValue::decode(R"({"type": "assistant", "timestamp": "2027-01-15T12:10:00Z",
            "message": {"content": [{"type": "text", "text": "Back again."}], "usage": {"input_tokens": 4,
            "cache_read_input_tokens": 0, "cache_creation_input_tokens": 156000, "output_tokens": 9}}})");
        line.set("uuid", uuid);
        JSONValue message = line["message"];
        message.set("id", id);
        line.set("message", std::move(message));
        for (const auto &[key, value] : *extra.objectMembers())
            line.set(key, value);
        return line;
    };
    event(*runtime, reply("line-1", "msg_1", JSONValue::makeObject()));
    // The same message streamed again, and a sub-agent's turn: no second note,
    // and the cache stays with the main thread's request.
    event(*runtime, reply("line-2", "msg_1", JSONValue::makeObject()));
    event(*runtime, reply("line-3", "msg_2", JSONValue::makeObject({{"parent_tool_use_id", "toolu_1"}})));

    std::vector<std::string> ids;
    for (const TranscriptEntry &shown : runtime->pendingEntries())
        ids.push_back(shown.id);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "cache-cooled:msg_1");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "cache-cooled:msg_1"), 1);
    EXPECT_EQ(runtime->pendingEntries().front().text, "Resent 156k tokens: the cache had cooled.");
    const PromptCacheState moved{"msg_1", noon + 10min, 300, 156'004};
    EXPECT_EQ(runtime->promptCache(), moved);
    ASSERT_TRUE(root->flushLocalState(*runtime));
    EXPECT_EQ(root->shared().localStore->read(runtime->id())->promptCache, moved);
}

} // namespace
} // namespace quorl::testing
