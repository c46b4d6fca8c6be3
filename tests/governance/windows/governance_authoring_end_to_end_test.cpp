#include "app/agent_client_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/governance_documents.h"
#include "core/files/file_access.h"
#include "governance/governance_authoring.h"
#include "governance/governance_document.h"
#include "governance/views/governance_work_watch.h"
#include "support/git_setup.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// A new pattern handed to its authoring conversation, through the real
// agent client and the fake bridge, whose agent writes the file while its
// turn runs.
class GovernanceAuthoringEndToEndTest : public testing::AgentClientTest {
protected:
    testing::FakePeerScript bridge{testing::FakePeer::bridge};

    ~GovernanceAuthoringEndToEndTest() override
    {
        claude.close();
        codex.close();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

TEST_F(GovernanceAuthoringEndToEndTest, TheAgentWritesTheNewPatternWhileItIsLockedAndItsChangesAreOffered)
{
    // Each turn the agent writes the file, then answers. As the bridge does,
    // the session reports itself running before the turn is accepted, so
    // the conversation is never idle in between.
    auto writing = [](const std::string &text) {
        std::vector<JSONValue> steps{
            testing::runStep({"sh", "-c", "printf '%s' \"$0\" > .quorl/patterns/money.md", text}, "$params.cwd")};
        for (const JSONValue &step : testing::claudeReply("Wrote the pattern."))
            steps.push_back(step);
        testing::FakeReaction reaction = testing::FakeReaction::reply(JSONValue::makeObject(), steps);
        reaction.before.push_back(testing::claudeState("running"));
        return reaction;
    };
    bridge.on("turn/start", writing("---\nname: Money\nmatch: Prices\n---\nKeep money in integer cents.\n"));
    bridge.on("turn/start",
              writing("---\nname: Money\nmatch: Prices\n---\nKeep money in integer cents.\nRound once, at the end.\n"));
    usePeer(testing::FakePeer::bridge, bridge);
    makeRoot();

    // What the new document sheet writes: the name and nothing else.
    GovernanceDraft draft;
    draft.name = "Money";
    const GovernanceItem item = GovernanceStore(project, GovernanceKind::patterns).save(draft, std::nullopt);
    std::unique_ptr<GovernanceDocument> doc = openGovernanceDocument(*root, project, item, {});
    std::vector<bool> locks;
    const std::string brief = "  Money is whole cents.\n";
    auto runtime = root->writeDocument(item, project, GovernanceAuthoring::create(item, project, brief));
    ASSERT_NE(runtime, nullptr);
    GovernanceWorkWatch watch(runtime, [&](bool working) {
        locks.push_back(working);
        startDetached(doc->lock(working));
    });
    watch.start();

    ASSERT_TRUE(testing::waitUntil([&] { return locks.size() >= 2 && !runtime->busy() && !doc->locked(); }));
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(root->conversations().size(), 1u);
    EXPECT_EQ(runtime->record().role, ConversationRole::adhoc);
    EXPECT_EQ(runtime->record().provider, Provider::claude);
    EXPECT_EQ(runtime->record().document, ".quorl/patterns/money.md");

    std::vector<JSONValue> turns;
    for (const JSONValue &message : bridge.received())
        if (message["method"].string() == std::optional<std::string>("turn/start"))
            turns.push_back(message["params"]);
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(turns.front()["text"].string(), GovernanceAuthoring::create(item, project, brief));
    EXPECT_EQ(turns.front()["instructions"].string(), GovernanceAuthoring::standing(".quorl/patterns/money.md"));
    EXPECT_TRUE(turns.front()["role"].isNull());
    EXPECT_TRUE(turns.front()["subject"].isNull());

    // The lock ended by taking the agent's file; a body written into an
    // empty file is no change to show.
    EXPECT_FALSE(doc->locked());
    EXPECT_EQ(doc->item().content, "Keep money in integer cents.");
    EXPECT_EQ(doc->changes(), std::nullopt);

    // Reworked on request, the document offers the agent's line diff, found
    // once the document is unlocked.
    ASSERT_NE(root->writeDocument(doc->item(), project, "Say when to round."), nullptr);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return locks.size() >= 4 && !runtime->busy() && !doc->locked() && doc->changes(); }));
    EXPECT_EQ(locks, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(root->conversations().size(), 1u);
    EXPECT_EQ(doc->item().content, "Keep money in integer cents.\nRound once, at the end.");
    ASSERT_TRUE(doc->changes());
    EXPECT_EQ(*doc->changes(), " Keep money in integer cents.\n+Round once, at the end.") << *doc->changes();
}

} // namespace
} // namespace quorl
