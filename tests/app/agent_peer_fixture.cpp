#include "agent_peer_fixture.h"

#include "core/quorl_error.h"
#include "support/run_task.h"

namespace quorl::testing {

AgentPeerFixture::AgentPeerFixture() : project(base.makeProject("project"))
{
    codex.option("requireInitialized", false);
}

AgentPeerFixture::~AgentPeerFixture()
{
    claudeConnection.close();
    codexConnection.close();
}

AppModel &AgentPeerFixture::model()
{
    if (!m_model) {
        bridge.start(claudeConnection);
        codex.start(codexConnection);
        m_model = std::make_unique<AppModel>(codexConnection, claudeConnection, base.services(), base.state, false,
                                             true, true, std::nullopt);
    }
    return *m_model;
}

std::shared_ptr<ConversationRuntime> AgentPeerFixture::conversation(Provider provider,
                                                                    std::optional<std::string> session)
{
    Conversation record = Conversation::create(provider, project.string(), base.clock.now());
    record.sessionID = std::move(session);
    return std::make_shared<ConversationRuntime>(std::move(record), base.clock);
}

std::string AgentPeerFixture::failureOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return errorDescription(std::current_exception());
    }
    return {};
}

} // namespace quorl::testing
