#include "real_peers/agent_client_peer_fixture.h"

#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation_repository.h"
#include "real_peers/scripted_model_service.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <csignal>
#include <fstream>

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace quorl::testing {

using namespace std::chrono_literals;

AgentClientPeerTest::AgentClientPeerTest() : state(home() / "state"), project(home() / "project") {}

AgentClientPeerTest::~AgentClientPeerTest()
{
    codex.close();
    claude.close();
    QCoreApplication::processEvents();
    root.reset();
}

Conversation AgentClientPeerTest::save(Provider provider)
{
    ConversationRepository repository(state / "quorl.sqlite");
    Conversation conversation = Conversation::create(provider, project.string(), clock.now());
    conversation.title = "New conversation";
    repository.save(conversation);
    return conversation;
}

void AgentClientPeerTest::makeRoot()
{
    RPCConnection::Environment processEnvironment = environment();
    if (const RealPeers &peers = RealPeers::installed(); peers.codex)
        processEnvironment["PATH"] = fs::path(*peers.codex).parent_path().string() + ":" + processEnvironment["PATH"];
    for (const auto &[name, value] : agentEnvironment)
        processEnvironment[name] = value;
    AgentResources resources;
    resources.development = fs::path(QUORL_CLAUDE_BRIDGE_DIR).parent_path();
    client = std::make_unique<AgentConnections>(processEnvironment, resources);
    auto services = std::make_shared<AppServices>(clock, *client, hub, activity, watching);
    services->environment = processEnvironment;
    services->arguments = {"quorl"};
    services->home = home();
    root = std::make_unique<AppModel>(codex, claude, services, state, false, false, true, std::nullopt);
}

void AgentClientPeerTest::quit()
{
    codex.close();
    claude.close();
    QCoreApplication::processEvents();
    root.reset();
}

void AgentClientPeerTest::serve(const ScriptedModelService &service)
{
    std::ofstream(claudeConfig() / "settings.json")
        << JSONValue::makeObject({{"env", JSONValue::makeObject({{"ANTHROPIC_BASE_URL", service.address()}})}})
               .encode();
    writeMadeUpClaudeSignIn();
    std::ofstream(codexHome() / "config.toml")
        << "openai_base_url = \"" << service.address() << "/v1\"\nchatgpt_base_url = \"" << service.address()
        << "/backend-api/\"\ncheck_for_update_on_startup = false\n[analytics]\nenabled = false\n";
    writeMadeUpCodexSignIn();
    agentEnvironment["NO_PROXY"] = agentEnvironment["no_proxy"] = "127.0.0.1,localhost";
    // Every tool goes to the model with the first request, not behind a
    // search the scenario would have to play.
    agentEnvironment["ENABLE_TOOL_SEARCH"] = "false";
}

std::shared_ptr<ConversationRuntime> AgentClientPeerTest::runtime(const Conversation &conversation) const
{
    return root->runtime(conversation.id);
}

void AgentClientPeerTest::refresh(const Conversation &conversation)
{
    runTask(root->services().agentClient.refresh(*root, *runtime(conversation), false));
}

void AgentClientPeerTest::dispatch(const Conversation &conversation, const std::string &text, const std::string &id)
{
    DispatchRequest request(text, PersonMessage{true, true});
    request.permissionMode = "default";
    request.id = id;
    runtime(conversation)->setDraft(text);
    root->dispatchInput(*runtime(conversation), std::move(request));
}

std::optional<OutgoingMessage::State> AgentClientPeerTest::stateOf(const ConversationRuntime &runtime,
                                                                   const std::string &id)
{
    for (const OutgoingMessage &outgoing : runtime.outgoing())
        if (outgoing.id == id)
            return outgoing.state;
    return std::nullopt;
}

std::string AgentClientPeerTest::roleOf(const ConversationRuntime &runtime, const std::string &id)
{
    const TranscriptEntry *entry = runtime.pendingEntry(id);
    return entry ? entry->role : "(no entry)";
}

std::optional<CutShortMark> AgentClientPeerTest::cutShortMark(const Conversation &conversation) const
{
    const auto &marks = root->shared().cutShort();
    const auto found = marks.find(conversation.id);
    return found == marks.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> AgentClientPeerTest::savedSession(const Conversation &conversation) const
{
    for (const Conversation &saved : ConversationRepository(state / "quorl.sqlite").all())
        if (saved.id == conversation.id)
            return saved.sessionID;
    return std::nullopt;
}

void AgentClientPeerTest::kill(const std::string &argument)
{
    const std::optional<pid_t> child = childProcess(argument);
    ASSERT_TRUE(child) << "no child runs with " << argument;
    ASSERT_EQ(::kill(-*child, SIGKILL), 0);
}

void AgentClientPeerTest::expectCutShortByTheExit(const Conversation &working, const Conversation &idle,
                                                  const Conversation &otherBackEnd)
{
    const auto conversation = runtime(working);
    ASSERT_TRUE(waitUntil([&] { return conversation->connection() == "Disconnected"; }, 10s));
    ASSERT_TRUE(conversation->error());
    EXPECT_THAT(*conversation->error(), ::testing::StartsWith("Provider process exited"));
    EXPECT_TRUE(conversation->interrupted());
    EXPECT_FALSE(conversation->busy());
    const std::optional<CutShortMark> mark = cutShortMark(working);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->reason, CutShortMark::Reason::error);
    EXPECT_EQ(mark->message, conversation->error());

    EXPECT_EQ(runtime(idle)->connection(), "Disconnected");
    EXPECT_FALSE(cutShortMark(idle));
    EXPECT_EQ(runtime(otherBackEnd)->connection(), "Not connected");
    EXPECT_FALSE(root->shared().connections.contains(working.provider));
}

void BothAgentsPeerTest::SetUp()
{
    const RealPeers &peers = RealPeers::installed();
    if (!peers.claudeMissing.empty())
        GTEST_SKIP() << peers.claudeMissing;
    if (!peers.codex)
        GTEST_SKIP() << peers.codexMissing;
}

} // namespace quorl::testing
