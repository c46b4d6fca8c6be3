#pragma once

#include "app/conversations/conversation_runtime.h"
#include "app_model_fixture.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"

#include <memory>
#include <optional>
#include <string>

namespace quorl::testing {

// A root model on a temporary state directory whose two connections talk
// to the scripted fake back-ends, each a real child process. Script the
// peers before the first call of model().
class AgentPeerFixture {
public:
    AgentPeerFixture();
    ~AgentPeerFixture();

    // Starts both peers and builds the model on first use.
    AppModel &model();
    // Closes the model, as closing its project window does.
    void closeModel() { m_model.reset(); }
    // A conversation of the model's state, not yet listed anywhere.
    std::shared_ptr<ConversationRuntime> conversation(Provider provider, std::optional<std::string> session);
    // The sentence a failed task threw, or empty when it succeeded.
    static std::string failureOf(QCoro::Task<void> task);

    AppModelFixture base;
    std::filesystem::path project;
    RPCProcess claudeConnection{base.clock};
    RPCProcess codexConnection{base.clock};
    FakePeerScript bridge{FakePeer::bridge};
    FakePeerScript codex{FakePeer::codex};

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace quorl::testing
