#pragma once

#include "app/agents/agent_connections.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/notification_hub.h"
#include "platform/desktop/system_activity.h"
#include "platform/watching/inotify_file_watching.h"
#include "real_peers/real_peer_fixture.h"
#include "support/manual_clock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorl::testing {

class ScriptedModelService;

class InertSystemActivity final : public SystemActivity {
public:
    std::unique_ptr<Hold> begin(const std::string &) override { return std::make_unique<Hold>(); }
};

// The application model with the real agent client over the real programs:
// the client's own executable search finds the cached Codex command line
// and node, and node runs the bridge script of the source tree with the SDK
// that scripts/setup installed next to it.
class AgentClientPeerTest : public RealPeerTest {
protected:
    AgentClientPeerTest();
    // The connections close first, so that reads still waiting on them fail
    // and end while their model is alive.
    ~AgentClientPeerTest() override;

    Conversation save(Provider provider);
    void makeRoot();
    // Closes the agents and the model, as quitting does.
    void quit();
    // Points both agent programs at the scripted service, signed in with
    // made-up accounts, through their own settings: Quorl passes them no
    // address of its own. Call before makeRoot().
    void serve(const ScriptedModelService &service);
    std::shared_ptr<ConversationRuntime> runtime(const Conversation &conversation) const;
    void refresh(const Conversation &conversation);
    void dispatch(const Conversation &conversation, const std::string &text, const std::string &id);
    static std::optional<OutgoingMessage::State> stateOf(const ConversationRuntime &runtime, const std::string &id);
    static std::string roleOf(const ConversationRuntime &runtime, const std::string &id);
    std::optional<CutShortMark> cutShortMark(const Conversation &conversation) const;
    std::optional<std::string> savedSession(const Conversation &conversation) const;
    // Ends the agent child that runs with `argument`, with the agent it
    // started: the child leads its own process group.
    void kill(const std::string &argument);
    // What a killed child leaves: its working conversation disconnected,
    // interrupted and marked cut short with the exit as its error; its idle
    // one disconnected without a mark; the other back-end's untouched.
    void expectCutShortByTheExit(const Conversation &working, const Conversation &idle,
                                 const Conversation &otherBackEnd);

    std::filesystem::path state;
    std::filesystem::path project;
    ManualClock clock;
    NotificationHub hub;
    InotifyFileWatching watching;
    InertSystemActivity activity;
    RPCProcess codex{clock};
    RPCProcess claude{clock};
    std::unique_ptr<AgentConnections> client;
    std::unique_ptr<AppModel> root;
    // What the agent programs' environment holds besides the test's own.
    RPCConnection::Environment agentEnvironment;
};

// For the cases that need both agent programs: each skips with the reason
// when one is not installed.
class BothAgentsPeerTest : public AgentClientPeerTest {
protected:
    void SetUp() override;
};

} // namespace quorl::testing
