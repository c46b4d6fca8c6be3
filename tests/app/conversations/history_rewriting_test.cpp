#include "agent_peer_fixture.h"
#include "app/conversations/history_loading.h"
#include "app/conversations/history_rewriting.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_local_store.h"
#include "conversations/conversation_permissions.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "support/json_value_printer.h"
#include "support/wait_until.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeReaction;
using testing::signedInCodexAccount;

constexpr const char *changed =
    "The saved conversation changed or is still working. Reload it and choose the message again.";

JSONValue codexTurnWithStatus(const std::string &id, const std::string &status = "completed")
{
    return JSONValue::makeObject(
        {{"id", id},
         {"status", status},
         {"itemsView", "full"},
         {"items", JSONValue::makeArray({JSONValue::makeObject(
                       {{"type", "agentMessage"}, {"id", "item-" + id}, {"text", "said " + id}})})}});
}

JSONValue thread(const std::string &status, const char *historyMode = "paginated")
{
    const JSONValue state = JSONValue::makeObject({{"type", status}});
    return JSONValue::makeObject(
        {{"thread", JSONValue::makeObject({{"id", "T1"}, {"historyMode", historyMode}, {"status", state}})}});
}

JSONValue historyPage(std::vector<JSONValue> turns)
{
    return JSONValue::makeObject({{"data", JSONValue(JSONValue::Array(std::move(turns)))}, {"nextCursor", nullptr}});
}

const JSONValue confirmed = JSONValue::decode(R"({"thread": {"id": "T1"}})");
const TranscriptCheckpoint secondTurn{"U2", "U1", TranscriptCheckpoint::Unit::turn};

std::string failureOf(QCoro::Task<std::string> task)
{
    try {
        testing::runTask(std::move(task));
    } catch (...) {
        return errorDescription(std::current_exception());
    }
    return {};
}

class HistoryRewritingTest : public ::testing::Test {
protected:
    std::shared_ptr<ConversationRuntime> claude()
    {
        auto runtime = peers.conversation(Provider::claude, "S1");
        Conversation record = runtime->record();
        record.title = "Plan";
        runtime->setRecord(record);
        return runtime;
    }
    // A Codex conversation showing the three turns of a paged thread.
    std::shared_ptr<ConversationRuntime> loadedCodex()
    {
        auto runtime = peers.conversation(Provider::codex, "T1");
        peers.model().attachLocalState(runtime);
        testing::runTask(loadHistory(peers.model(), runtime, true));
        return runtime;
    }
    void scriptThread(const std::string &status)
    {
        peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
            .on("thread/read", FakeReaction::reply(thread(status)))
            .on("thread/turns/list", FakeReaction::reply(historyPage({codexTurnWithStatus("U1"), codexTurnWithStatus("U2"), codexTurnWithStatus("U3")})));
    }
    std::optional<ConversationLocalState> saved(const ConversationRuntime &runtime)
    {
        return peers.model().shared().localStore->read(runtime.id());
    }

    testing::AgentPeerFixture peers;
};

TEST_F(HistoryRewritingTest, AClaudeForkSendsTheCutOnlyWhenOneWasChosen)
{
    peers.bridge.on("session/fork", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S2"}})));
    const auto runtime = claude();
    EXPECT_EQ(testing::runTask(HistoryRewriting::fork(peers.model(), runtime, std::nullopt)), "S2");
    EXPECT_EQ(testing::runTask(HistoryRewriting::fork(peers.model(), runtime, "M4")), "S2");

    const std::vector<JSONValue> sent = peers.bridge.received("session/fork");
    ASSERT_EQ(sent.size(), 2u);
    JSONValue whole = JSONValue::makeObject({{"conversationId", uppercaseUUID(runtime->id())},
                                             {"sessionId", "S1"},
                                             {"cwd", peers.project.string()},
                                             {"title", "Plan (fork)"}});
    EXPECT_EQ(sent[0]["params"], whole);
    whole.set("upToMessageId", "M4");
    EXPECT_EQ(sent[1]["params"], whole);
}

TEST_F(HistoryRewritingTest, ForksAndRollBacksBelieveOnlyANewSession)
{
    constexpr const char *noFork = "The provider did not confirm a new session identity. No automatic retry was made.";
    constexpr const char *noRollback =
        "The provider did not confirm a replacement session. No automatic retry was made.";
    for (const char *reply : {R"({"sessionId": "S1"})", R"({"sessionId": ""})", R"({})"}) {
        peers.bridge.on("session/fork", FakeReaction::reply(JSONValue::decode(reply)));
        peers.bridge.on("session/rollback", FakeReaction::reply(JSONValue::decode(reply)));
    }
    peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
        .on("thread/fork", FakeReaction::reply(confirmed));
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(failureOf(HistoryRewriting::fork(peers.model(), claude(), std::nullopt)), noFork);
        EXPECT_EQ(failureOf(HistoryRewriting::rollback(peers.model(), claude(), "M1")), noRollback);
    }
    EXPECT_EQ(failureOf(HistoryRewriting::fork(peers.model(), peers.conversation(Provider::codex, "T1"), "U1")),
              noFork);
}

TEST_F(HistoryRewritingTest, AClaudeRollBackKeepsTheTitleAndCutsBeforeTheChosenMessage)
{
    peers.bridge.on("session/rollback", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S9"}})));
    const auto runtime = claude();
    EXPECT_EQ(testing::runTask(HistoryRewriting::rollback(peers.model(), runtime, "M1")), "S9");
    EXPECT_EQ(peers.bridge.onlyParams("session/rollback"),
              JSONValue::makeObject({{"conversationId", uppercaseUUID(runtime->id())},
                                     {"sessionId", "S1"},
                                     {"cwd", peers.project.string()},
                                     {"upToMessageId", "M1"},
                                     {"title", "Plan"}}));
}

TEST_F(HistoryRewritingTest, ACodexForkChecksTheAccountAndThePolicyBeforeItIsSent)
{
    peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
        .on("account/read", FakeReaction::reply(signedInCodexAccount()))
        .on("account/read", FakeReaction::reply(JSONValue::decode(R"({"account": null})")))
        .on("thread/fork", FakeReaction::reply(JSONValue::decode(R"({"thread": {"id": "T2"}})")));
    const auto runtime = peers.conversation(Provider::codex, "T1");
    runtime->setPermissionMode("default");
    EXPECT_EQ(testing::runTask(HistoryRewriting::fork(peers.model(), runtime, "U1")), "T2");
    const JSONValue sent = peers.codex.onlyParams("thread/fork");
    const ConversationPermissions::CodexPolicy policy("default", peers.project.string());
    EXPECT_EQ(sent, JSONValue::makeObject({{"threadId", "T1"},
                                           {"cwd", peers.project.string()},
                                           {"modelProvider", "openai"},
                                           {"approvalPolicy", policy.approvalPolicy},
                                           {"sandbox", policy.sandbox},
                                           {"lastTurnId", "U1"}}));

    // Codex has no policy for this mode.
    runtime->setPermissionMode("acceptEdits");
    std::string refusal;
    try {
        ConversationPermissions::CodexPolicy("acceptEdits", peers.project.string());
    } catch (...) {
        refusal = errorDescription(std::current_exception());
    }
    EXPECT_EQ(failureOf(HistoryRewriting::fork(peers.model(), runtime, std::nullopt)), refusal);
    runtime->setPermissionMode("default");
    EXPECT_EQ(failureOf(HistoryRewriting::fork(peers.model(), runtime, std::nullopt)),
              "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not switch to API billing.");
    EXPECT_EQ(peers.codex.received("account/read").size(), 3u);
    EXPECT_EQ(peers.codex.received("thread/fork").size(), 1u);
}

TEST_F(HistoryRewritingTest, AConfirmedRevertSavesTheMarkerAndRetiresTheRemovedTurns)
{
    for (const char *status : {"idle", "notLoaded"}) {
        testing::AgentPeerFixture fresh;
        fresh.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
            .on("thread/read", FakeReaction::reply(thread(status)))
            .on("thread/turns/list", FakeReaction::reply(historyPage({codexTurnWithStatus("U1"), codexTurnWithStatus("U2"), codexTurnWithStatus("U3")})))
            .on("thread/resume", FakeReaction::reply(confirmed))
            .on("thread/revert", FakeReaction::reply(confirmed));
        const auto runtime = fresh.conversation(Provider::codex, "T1");
        runtime->setModel("gpt-a");
        testing::runTask(loadHistory(fresh.model(), runtime, true));
        const int revision = runtime->historyRevision;
        EXPECT_EQ(fresh.failureOf(HistoryRewriting::revert(fresh.model(), runtime, secondTurn)), "") << status;

        EXPECT_EQ(fresh.codex.onlyParams("thread/revert"),
                  JSONValue::makeObject({{"threadId", "T1"}, {"beforeTurnId", "U2"}}))
            << status;
        EXPECT_TRUE(runtime->historyReloadRequired()) << status;
        const auto state = fresh.model().shared().localStore->read(runtime->id());
        ASSERT_TRUE(state) << status;
        EXPECT_TRUE(state->historyReloadRequired) << status;
        EXPECT_EQ(runtime->retiredCodexTurnIDs, (std::set<std::string>{"U2", "U3"})) << status;
        EXPECT_EQ(runtime->historyRevision, revision + 1) << status;
        const std::vector<JSONValue> resumes = fresh.codex.received("thread/resume");
        if (std::string(status) == "idle") {
            EXPECT_TRUE(resumes.empty());
            continue;
        }
        ASSERT_EQ(resumes.size(), 1u);
        EXPECT_EQ(resumes[0]["params"]["excludeTurns"], JSONValue(true));
        EXPECT_EQ(resumes[0]["params"]["model"].string(), "gpt-a");
        // Once by the load, then before and after the resume.
        EXPECT_EQ(fresh.codex.received("thread/read").size(), 3u);
    }
}

TEST_F(HistoryRewritingTest, ARefusedRevertTakesItsMarksBackAndAnUnknownOneEmptiesTheTranscript)
{
    scriptThread("idle");
    peers.codex.on("thread/revert", FakeReaction::failure(-32600, "Turn cannot be reverted."))
        .on("thread/revert", FakeReaction::reply(JSONValue::decode(R"({"thread": {"id": "T7"}})")));
    const auto refused = loadedCodex();
    refused->retiredCodexTurnIDs = {"U3"};
    EXPECT_EQ(peers.failureOf(HistoryRewriting::revert(peers.model(), refused, secondTurn)),
              "Turn cannot be reverted.");
    EXPECT_FALSE(refused->historyReloadRequired());
    // The marker taken back is saved in the background.
    EXPECT_TRUE(testing::waitUntil([&] { return !saved(*refused)->historyReloadRequired; }));
    EXPECT_EQ(refused->retiredCodexTurnIDs, (std::set<std::string>{"U3"}));
    EXPECT_EQ(refused->pendingEntries().size(), 3u);
    EXPECT_TRUE(refused->codexHistory);

    const auto unknown = loadedCodex();
    EXPECT_EQ(peers.failureOf(HistoryRewriting::revert(peers.model(), unknown, secondTurn)),
              "Codex did not confirm the conversation identity.");
    EXPECT_TRUE(unknown->historyReloadRequired());
    EXPECT_TRUE(saved(*unknown)->historyReloadRequired);
    EXPECT_TRUE(unknown->pendingEntries().empty());
    EXPECT_EQ(unknown->codexHistory, std::nullopt);
    EXPECT_EQ(unknown->historyIssue(),
              "Rollback could not be confirmed. Reload saved history before sending or changing it again.");
    EXPECT_EQ(unknown->retiredCodexTurnIDs, (std::set<std::string>{"U2", "U3"}));

    // The next load replaces the transcript and clears the marker.
    testing::runTask(loadHistory(peers.model(), unknown, false));
    EXPECT_FALSE(unknown->historyReloadRequired());
    EXPECT_EQ(unknown->pendingEntries().size(), 3u);
}

TEST_F(HistoryRewritingTest, ARevertThatTimesOutIsUnknownNotRefused)
{
    scriptThread("idle");
    peers.codex.on("thread/revert", FakeReaction::hangs());
    const auto runtime = loadedCodex();
    auto revert = HistoryRewriting::revert(peers.model(), runtime, secondTurn);
    ASSERT_TRUE(testing::waitUntil([this] { return !peers.codex.received("thread/revert").empty(); }));
    peers.base.clock.advance(RPCConnection::defaultTimeout);
    EXPECT_NE(peers.failureOf(std::move(revert)), "");
    EXPECT_TRUE(runtime->historyReloadRequired());
    EXPECT_TRUE(runtime->pendingEntries().empty());
    EXPECT_EQ(runtime->historyIssue(),
              "Rollback could not be confirmed. Reload saved history before sending or changing it again.");
    EXPECT_EQ(runtime->retiredCodexTurnIDs, (std::set<std::string>{"U2", "U3"}));
}

TEST_F(HistoryRewritingTest, ARevertIsRefusedBeforeItsRequestWhenTheHistoryDoesNotFit)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> prepare;
        TranscriptCheckpoint chosen;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"unpaged history",
         [](ConversationRuntime &runtime) { runtime.codexHistory->thread.set("historyMode", "whole"); }, secondTurn,
         "This Codex conversation uses an older history format. Its provider does not support rollback; fork it to "
         "keep a separate continuation."},
        {"message checkpoint", [](ConversationRuntime &) {},
         TranscriptCheckpoint{"U2", "U1", TranscriptCheckpoint::Unit::message},
         "This Codex conversation uses an older history format. Its provider does not support rollback; fork it to "
         "keep a separate continuation."},
        {"shown history differs", [](ConversationRuntime &runtime) { runtime.codexHistory->turns.pop_back(); },
         secondTurn, changed},
        {"open approval", [](ConversationRuntime &runtime) { runtime.setApprovals({Approval{}}); }, secondTurn,
         changed},
        {"choice no longer shown", [](ConversationRuntime &runtime) { runtime.replace({}); }, secondTurn, changed},
        {"marker not saved", [](ConversationRuntime &runtime) { runtime.localStateUnreadable = true; }, secondTurn,
         "The history recovery marker could not be saved. No rollback was requested."},
    };
    scriptThread("idle");
    for (const Case &test : cases) {
        const auto runtime = loadedCodex();
        test.prepare(*runtime);
        EXPECT_EQ(peers.failureOf(HistoryRewriting::revert(peers.model(), runtime, test.chosen)), test.failure)
            << test.name;
        EXPECT_FALSE(runtime->historyReloadRequired()) << test.name;
        EXPECT_TRUE(runtime->retiredCodexTurnIDs.empty()) << test.name;
    }
    EXPECT_TRUE(peers.codex.received("thread/revert").empty());
}

TEST_F(HistoryRewritingTest, ARevertOfAThreadStillWorkingIsRefused)
{
    peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
        .on("thread/read", FakeReaction::reply(thread("idle")))
        .on("thread/turns/list", FakeReaction::reply(historyPage({codexTurnWithStatus("U1"), codexTurnWithStatus("U2")})))
        .on("thread/turns/list",
            FakeReaction::reply(historyPage({codexTurnWithStatus("U1"), codexTurnWithStatus("U2"), codexTurnWithStatus("U3", "inProgress")})));
    const auto runtime = loadedCodex();
    EXPECT_EQ(peers.failureOf(HistoryRewriting::revert(peers.model(), runtime, secondTurn)), changed);
    EXPECT_TRUE(peers.codex.received("thread/revert").empty());
}

} // namespace
} // namespace quorl
