#pragma once

#include "app/agents/agent_connections.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app_model_fixture.h"
#include "conversations/composer/outgoing_message.h"
#include "core/conversations/conversation.h"
#include "core/rpc/agent_tool_call.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"

#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
class GovernanceLibrary;
}

namespace quorl::testing {

// The project's tool handler: it keeps every call it is given and refuses
// the tool "fail" with a sentence of its own.
class RecordingTools final : public EngineHooks {
public:
    std::vector<AgentToolCall> calls;
    std::vector<std::pair<QUuid, TokenCount>> tokens;

    QCoro::Task<JSONValue> call(AgentToolCall call) override;
    void start() override {}
    void stop() override {}
    std::size_t runningGateTasks() const override { return 0; }
    std::size_t runningSurfaceTasks() const override { return 0; }
    QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart>) override { co_return {}; }
    void recordTokens(const TokenCount &count, const QUuid &conversation, Date) override
    {
        tokens.emplace_back(conversation, count);
    }
};

class RecordingWiring final : public LifecycleWiring {
public:
    RecordingTools *latest = nullptr;

    std::shared_ptr<EngineHooks> makeEngine(AppModel &) override;
    std::shared_ptr<QueueHooks> makeQueue(AppModel &, EngineHooks &) override { return nullptr; }
};

// A state directory, a project and a search path on which "node" and
// "codex" are the fake peers, or the real node for the real bridge.
class AgentClientTest : public ::testing::Test {
protected:
    AgentClientTest();
    // The connections close first, so that reads still waiting on them
    // fail and end while their model is alive.
    ~AgentClientTest() override;

    // Puts the fake on the search path as the program the client starts.
    void usePeer(FakePeer peer, const FakePeerScript &script);
    Conversation save(Provider provider, ConversationRole role = ConversationRole::adhoc,
                      std::optional<AgentToolSubject> subject = std::nullopt);
    void makeRoot();
    std::shared_ptr<ConversationRuntime> runtime(const Conversation &conversation) const;

    static DispatchRequest message(const std::string &text, const std::string &id);
    static std::optional<OutgoingMessage::State> stateOf(const ConversationRuntime &runtime, const std::string &id);

    QTemporaryDir temporary;
    std::filesystem::path home;
    std::filesystem::path state;
    std::filesystem::path project;
    std::filesystem::path bin;
    ManualClock clock;
    NotificationHub hub;
    InotifyFileWatching watching;
    CountingActivity activity;
    RecordingWiring wiring;
    // The wiring the root is built with; the recording one unless a test
    // puts in the real engine's.
    LifecycleWiring *lifecycle = &wiring;
    // The projects' libraries the root is given; none reads none.
    std::shared_ptr<GovernanceLibrary> governance;
    RPCProcess codex{clock};
    RPCProcess claude{clock};
    // Whether the root takes the Claude program for one that refuses Full
    // access, as it does run as root.
    bool claudeRefusesFullAccess = false;
    std::map<std::string, std::string> environment;
    AgentResources resources;
    std::unique_ptr<AgentConnections> client;
    std::unique_ptr<AppModel> root;
};

// A notification of the Codex thread the fake peer's tests use.
JSONValue codexNotice(const std::string &method, JSONValue params);

// Notifications of the fake bridge about the conversation a request names:
// one event of its session, and its loop state.
JSONValue claudeEvent(JSONValue event);
JSONValue claudeState(const std::string &loopState);
// The steps of a Claude turn that answers `text` and ends: running, the
// reply in session "session-1", its result, idle.
std::vector<JSONValue> claudeReply(const std::string &text);

} // namespace quorl::testing
