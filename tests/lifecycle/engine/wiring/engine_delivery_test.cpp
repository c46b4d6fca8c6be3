#include "app/model/app_shared.h"
#include "core/json/state_json.h"
#include "engine_fixture.h"
#include "lifecycle/engine/agent_message.h"
#include "workspace/workspace_worktrees.h"

#include <QProcess>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class EngineDeliveryTest : public EngineTest {};

TEST_F(EngineDeliveryTest, AnEnvelopeIsQueuedAsTheNextTurnAndTheDraftLeftAlone)
{
    openProject();
    const auto developer = conversation(ConversationRole::developer);
    developer->setDraft("half a thought");
    client.dispatches.clear();
    const std::string text = AgentMessage::quorl(AgentMessageKind::gate, "The gate passed.").text();

    EXPECT_TRUE(engine().deliver(text, developer->id()));
    ASSERT_EQ(client.dispatches.size(), 1u);
    const auto &sent = client.dispatches.front();
    EXPECT_EQ(sent.conversation, developer->id());
    EXPECT_EQ(sent.request.text, text);
    EXPECT_EQ(sent.request.permissionMode, developer->permissionMode());
    // Quorl's to send: a failure never makes it the person's draft.
    EXPECT_FALSE(sent.request.restoreDraftOnFailure());
    EXPECT_FALSE(sent.request.clearDraft());
    EXPECT_EQ(sent.request.sender(), std::optional<std::string>("Quorl"));
    EXPECT_TRUE(parseUUID(sent.request.id));
    EXPECT_EQ(developer->draft(), "half a thought");
}

TEST_F(EngineDeliveryTest, NothingIsSentWithoutALiveConversationOrTheApp)
{
    openProject();
    const fs::path worktree = makeProject("shop-2");
    const auto gone = conversation(ConversationRole::developer, std::nullopt, worktree);
    fs::remove_all(worktree);
    client.dispatches.clear();

    EXPECT_EQ(engine().runtime(gone->id()), nullptr);
    EXPECT_EQ(engine().runtime(std::nullopt), nullptr);
    EXPECT_FALSE(engine().deliver("hello", gone->id()));
    EXPECT_FALSE(engine().deliver("hello", QUuid::createUuid()));
    const auto live = conversation(ConversationRole::developer);
    EXPECT_EQ(engine().runtime(live->id()), live);
    const auto orphan = std::make_shared<LifecycleEngine>(session->record(), project, nullptr,
                                                          WorkspaceWorktrees::shared(), LifecycleEngine::FreeDiskKB{},
                                                          nullptr);
    EXPECT_FALSE(orphan->deliver("hello", live->id()));
    EXPECT_EQ(orphan->runtime(live->id()), nullptr);
    EXPECT_TRUE(client.dispatches.empty());
}

// Gate runs and other work may finish after the engine stopped, or while
// Quorl quits: what they would tell an agent is not sent, since a send then
// would wait on an agent that is being closed.
TEST_F(EngineDeliveryTest, NothingIsSentOnceTheEngineStopsOrQuorlQuits)
{
    openProject();
    const auto developer = conversation(ConversationRole::developer);
    client.dispatches.clear();

    session->shared().terminating = true;
    EXPECT_FALSE(engine().deliver("The gate passed.", developer->id()));
    session->shared().terminating = false;
    engine().stop();
    EXPECT_FALSE(engine().deliver("The gate passed.", developer->id()));
    EXPECT_TRUE(client.dispatches.empty());
}

TEST_F(EngineDeliveryTest, GitGivesItsOutputWithoutTheLineBreakAndRefusesAFailure)
{
    const fs::path repository = makeProject("repository");
    const auto run = [&](const QStringList &arguments) {
        QProcess git;
        git.setWorkingDirectory(QString::fromStdString(repository.string()));
        git.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Ann"),
                                                     QStringLiteral("-c"), QStringLiteral("user.email=ann@example.org")}
                                             + arguments);
        git.waitForFinished();
        return git.readAllStandardOutput().trimmed().toStdString();
    };
    run({QStringLiteral("init"), QStringLiteral("-q")});
    run({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
         QStringLiteral("First")});
    const std::string head = run({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    ASSERT_EQ(head.size(), 40u);

    EXPECT_EQ(runTask(LifecycleEngine::git(repository, {"rev-parse", "HEAD"})), head);
    EXPECT_ANY_THROW(runTask(LifecycleEngine::git(repository, {"rev-parse", "no-such-branch"})));
}

} // namespace
} // namespace quorl::testing
