#include "app/agents/agent_model_list.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "real_peers/agent_client_peer_fixture.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using State = OutgoingMessage::State;

constexpr const char *signInToCodex =
    "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not switch to API billing.";

class AgentClientCodexTest : public AgentClientPeerTest {
protected:
    void SetUp() override
    {
        if (!RealPeers::installed().codex)
            GTEST_SKIP() << RealPeers::installed().codexMissing;
        writeCodexSettings();
    }

    // The session file Codex keeps for a thread; its first line describes
    // the session.
    JSONValue sessionDescription(const std::string &thread) const
    {
        for (const auto &entry : fs::recursive_directory_iterator(codexHome() / "sessions"))
            if (entry.path().filename().string().find(thread) != std::string::npos) {
                std::ifstream file(entry.path());
                std::string line;
                std::getline(file, line);
                return JSONValue::decode(line);
            }
        return nullptr;
    }
};

std::vector<std::string> lines(const fs::path &file)
{
    std::ifstream stream(file);
    std::vector<std::string> read;
    for (std::string line; std::getline(stream, line);)
        read.push_back(line);
    return read;
}

// The client's executable search finds a program ahead of the real one,
// which keeps its arguments and everything written to it and hands both on
// to the real Codex.
TEST_F(AgentClientCodexTest, HandshakeReachesCodexAndARefreshWithNobodySignedInNeedsAttention)
{
    const fs::path shim = home() / ".local" / "bin" / "codex";
    fs::create_directories(shim.parent_path());
    std::ofstream(shim) << "#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > \"$0.arguments\"\n"
                           "tee \"$0.input\" | '"
                        << *RealPeers::installed().codex << "' \"$@\"\n";
    fs::permissions(shim, fs::perms::owner_all);
    const Conversation saved = save(Provider::codex);
    makeRoot();
    refresh(saved);

    const auto conversation = runtime(saved);
    EXPECT_EQ(conversation->connection(), "Needs attention");
    EXPECT_EQ(conversation->error(), signInToCodex);
    EXPECT_TRUE(conversation->models().empty());
    EXPECT_FALSE(conversation->loadingHistory());
    EXPECT_EQ(lines(shim.string() + ".arguments"),
              (std::vector<std::string>{"app-server", "--stdio", "-c", "model_provider=\"openai\""}));
    const std::vector<std::string> sent = lines(shim.string() + ".input");
    ASSERT_EQ(sent.size(), 3u);
    const JSONValue initialize = JSONValue::decode(sent[0]);
    EXPECT_EQ(initialize["method"].string(), "initialize");
    EXPECT_EQ(initialize["params"],
              JSONValue::makeObject({{"clientInfo", JSONValue::makeObject({{"name", "quorl_native_poc"},
                                                                          {"title", "Quorl"},
                                                                          {"version", "0.1.0"}})},
                                     {"capabilities", JSONValue::makeObject({{"experimentalApi", false}})}}));
    EXPECT_EQ(JSONValue::decode(sent[1]), JSONValue::makeObject({{"method", "initialized"}}));
    // The refused account ends the refresh before the model list.
    EXPECT_EQ(JSONValue::decode(sent[2])["method"].string(), "account/read");
    EXPECT_TRUE(root->shared().connections.contains(Provider::codex));
}

TEST_F(AgentClientCodexTest, NobodySignedInRefusesTheMessageAndKeepsItForRecovery)
{
    const Conversation saved = save(Provider::codex);
    makeRoot();
    dispatch(saved, "Say hello.", "MESSAGE-1");
    const auto conversation = runtime(saved);
    EXPECT_EQ(conversation->draft(), "");
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }, 20s));

    EXPECT_EQ(conversation->error(), signInToCodex);
    EXPECT_EQ(conversation->draft(), "Say hello.");
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::rejected);
    EXPECT_EQ(roleOf(*conversation, "MESSAGE-1"), "You · Not sent");
    EXPECT_FALSE(conversation->record().sessionID);
    EXPECT_FALSE(conversation->turnID());

    // The refused message is still in the saved state after a restart. The
    // state is written on a worker; quitting waits for it, as the program's
    // quit does, or the next start may read the state before the refusal.
    ASSERT_TRUE(root->saveConversationDrafts());
    root.reset();
    codex.close();
    makeRoot();
    const auto restored = runtime(saved);
    ASSERT_EQ(restored->outgoing().size(), 1u);
    EXPECT_EQ(restored->outgoing().front().text, "Say hello.");
    EXPECT_EQ(restored->outgoing().front().state, State::rejected);
}

TEST_F(AgentClientCodexTest, SignedInRefreshTakesCodexsModelList)
{
    writeMadeUpCodexSignIn();
    const Conversation saved = save(Provider::codex);
    makeRoot();
    refresh(saved);

    const auto conversation = runtime(saved);
    EXPECT_EQ(conversation->connection(), "Subscription connected");
    EXPECT_FALSE(conversation->error()) << *conversation->error();
    EXPECT_FALSE(conversation->loadingHistory());
    const AgentModelList listed = AgentModelList::fromCodexModels(
        runTask(root->codex().request("model/list", JSONValue::makeObject({{"limit", 100}}))));
    ASSERT_FALSE(listed.models.empty());
    EXPECT_EQ(conversation->models(), listed.models);
    EXPECT_EQ(conversation->modelEfforts(), listed.modelEfforts);
    for (const ModelChoice &model : conversation->models()) {
        EXPECT_NE(model.title, "") << model.id;
        EXPECT_FALSE(conversation->modelEfforts().at(model.id).empty()) << model.id;
    }
}

// With the network closed Codex retries the turn by itself until it is
// stopped; the conversation shows the retry line meanwhile.
TEST_F(AgentClientCodexTest, SignedInTurnShowsItsRetriesUntilStopped)
{
    writeMadeUpCodexSignIn();
    const Conversation saved = save(Provider::codex);
    const Conversation other = save(Provider::codex);
    makeRoot();
    dispatch(saved, "Say hello.", "MESSAGE-1");
    const auto conversation = runtime(saved);
    ASSERT_TRUE(waitUntil([&] { return conversation->codexRetry().has_value() || conversation->error(); }, 25s))
        << "the message is " << roleOf(*conversation, "MESSAGE-1");

    EXPECT_FALSE(conversation->error()) << *conversation->error();
    const std::optional<std::string> thread = conversation->record().sessionID;
    ASSERT_TRUE(thread);
    EXPECT_EQ(savedSession(saved), thread);
    EXPECT_TRUE(conversation->turnID());
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_EQ(roleOf(*conversation, "MESSAGE-1"), "You");
    EXPECT_EQ(conversation->pendingEntry("MESSAGE-1")->text, "Say hello.");
    EXPECT_EQ(conversation->activityLabel(), "Provider retrying");
    EXPECT_EQ(conversation->record().title, "Say hello.");
    // Codex names the new thread inside "thread/started", not as "threadId".
    EXPECT_EQ(root->log().tail(AppLog::memoryLines).find("reached no conversation: thread/started"), std::string::npos);
    const auto untouched = runtime(other);
    EXPECT_FALSE(untouched->record().sessionID);
    EXPECT_TRUE(untouched->pendingEntries().empty());
    EXPECT_FALSE(untouched->codexRetry());
    EXPECT_FALSE(untouched->turnID());
    // Codex keeps the client it was introduced to with the thread.
    const JSONValue session = sessionDescription(*thread);
    EXPECT_EQ(session["payload"]["originator"].string(), "quorl_native_poc");
    EXPECT_EQ(session["payload"]["model_provider"].string(), "openai");

    root->cancel(conversation);
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }, 20s));
    EXPECT_EQ(conversation->notice(), "Stopped. Send a message to continue this conversation.");
    EXPECT_FALSE(conversation->codexRetry());
    EXPECT_FALSE(conversation->error()) << *conversation->error();
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_EQ(conversation->record().sessionID, thread);
    // The ended turn's saved thread becomes the transcript, the message
    // under its own id.
    ASSERT_TRUE(waitUntil([&] { return conversation->codexHistory.has_value() || conversation->historyIssue(); }, 10s));
    EXPECT_FALSE(conversation->historyIssue()) << *conversation->historyIssue();
    EXPECT_EQ(roleOf(*conversation, "MESSAGE-1"), "You");
}

TEST_F(AgentClientCodexTest, KilledChildCutsTheRunningTurnShortAndLeavesClaudeAlone)
{
    writeMadeUpCodexSignIn();
    const Conversation saved = save(Provider::codex);
    const Conversation idle = save(Provider::codex);
    const Conversation claudeConversation = save(Provider::claude);
    makeRoot();
    dispatch(saved, "Say hello.", "MESSAGE-1");
    const auto conversation = runtime(saved);
    ASSERT_TRUE(waitUntil([&] { return conversation->codexRetry().has_value() || conversation->error(); }, 25s));
    ASSERT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);

    kill("app-server");
    expectCutShortByTheExit(saved, idle, claudeConversation);
    EXPECT_FALSE(conversation->turnID());
    EXPECT_FALSE(conversation->codexRetry());
    // Codex had taken the message; that stays so.
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_FALSE(runtime(idle)->interrupted());
    EXPECT_FALSE(runtime(claudeConversation)->error());
}

class AgentClientClaudeTest : public AgentClientPeerTest {
protected:
    void SetUp() override
    {
        if (!RealPeers::installed().claudeMissing.empty())
            GTEST_SKIP() << RealPeers::installed().claudeMissing;
    }
};

TEST_F(AgentClientClaudeTest, ConnectsAndReadsTheAccountWithNobodySignedIn)
{
    const Conversation saved = save(Provider::claude);
    makeRoot();
    refresh(saved);

    const auto conversation = runtime(saved);
    EXPECT_FALSE(conversation->error()) << *conversation->error();
    EXPECT_EQ(conversation->connection(), "Subscription connected");
    ASSERT_FALSE(conversation->models().empty());
    for (const ModelChoice &model : conversation->models())
        EXPECT_TRUE(conversation->modelEfforts().contains(model.id)) << model.id;
    EXPECT_FALSE(conversation->commands().empty());
    const std::optional<std::string> &binary = root->shared().claudeBinary;
    ASSERT_TRUE(binary);
    EXPECT_THAT(*binary, ::testing::HasSubstr("/node_modules/@anthropic-ai/claude-agent-sdk-"));
    EXPECT_EQ(::access(binary->c_str(), X_OK), 0) << *binary;

    // A reply without a subscription leaves the account as it was.
    runTask(root->readClaudeAccount());
    EXPECT_EQ(root->shared().claudeAccount().status, ClaudeAccountState::Status::unknown);
    EXPECT_FALSE(root->shared().claudeAccount().checking);
    EXPECT_EQ(root->claudeSignIn(root->shared().claudeAccounts().slot(saved.id)).label,
              ClaudeSignIn::notSignedInLabel);
}

// Signed in with made-up tokens, the agent reaches for the network and
// meets the refusing proxy; the bridge bounds its retries.
TEST_F(AgentClientClaudeTest, TurnThatCannotReachTheNetworkEndsInTheConversationsError)
{
    writeMadeUpClaudeSignIn();
    const Conversation saved = save(Provider::claude);
    makeRoot();
    dispatch(saved, "Say hello.", "MESSAGE-1");
    const auto conversation = runtime(saved);
    // The agent calls its failed turn's message cancelled, last of all,
    // after it took it: the message was delivered, and reads so; unbounded,
    // its retries would last minutes past the wait.
    ASSERT_TRUE(waitUntil(
        [&] {
            return conversation->error() && !conversation->busy()
                   && stateOf(*conversation, "MESSAGE-1") == State::completed;
        },
        45s))
        << "the message is " << roleOf(*conversation, "MESSAGE-1") << "; the error is "
        << conversation->error().value_or("none");

    EXPECT_THAT(*conversation->error(), ::testing::StartsWith("API Error"));
    EXPECT_THAT(*conversation->error(), ::testing::HasSubstr("Connection refused"));
    ASSERT_TRUE(conversation->record().sessionID);
    EXPECT_EQ(savedSession(saved), conversation->record().sessionID);
    EXPECT_EQ(roleOf(*conversation, "MESSAGE-1"), "You");
    const std::optional<CutShortMark> mark = cutShortMark(saved);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->reason, CutShortMark::Reason::error);
    EXPECT_EQ(mark->message, conversation->error());
}

// The agent takes the first message at once and queues a second one
// behind it while the first turn retries; only the first was confirmed
// when the bridge dies.
TEST_F(AgentClientClaudeTest, KilledBridgeLeavesTheQueuedMessageUnconfirmed)
{
    writeMadeUpClaudeSignIn();
    const Conversation saved = save(Provider::claude);
    const Conversation idle = save(Provider::claude);
    const Conversation codexConversation = save(Provider::codex);
    makeRoot();
    const auto conversation = runtime(saved);
    dispatch(saved, "Say hello.", "MESSAGE-1");
    ASSERT_TRUE(waitUntil([&] { return stateOf(*conversation, "MESSAGE-1") == State::consumed; }, 30s))
        << "the message is " << roleOf(*conversation, "MESSAGE-1");
    dispatch(saved, "And goodbye.", "MESSAGE-2");
    ASSERT_TRUE(waitUntil([&] { return conversation->dispatching().empty(); }, 10s));
    ASSERT_EQ(stateOf(*conversation, "MESSAGE-2"), State::accepted) << conversation->error().value_or("");
    ASSERT_TRUE(conversation->claudeActivity().working());

    kill("bridge.mjs");
    expectCutShortByTheExit(saved, idle, codexConversation);
    EXPECT_FALSE(conversation->claudeActivity().working());
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-2"), State::unknown);
    EXPECT_EQ(roleOf(*conversation, "MESSAGE-2"), "You · Delivery unconfirmed");
}

} // namespace
} // namespace quorl::testing
