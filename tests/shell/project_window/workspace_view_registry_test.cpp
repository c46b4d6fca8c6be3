#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "platform/views/scene_registry.h"
#include "registry/registry_library_fixture.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/wait_until.h"
#include "window_kit/hosted_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// A project window over the stand-in registry: its catalog counts the
// project's linked patterns against the library's copies.
class WorkspaceViewRegistryTest : public testing::RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(project);
        root = app.makeRoot(false);
        session = root->openSession(project);
    }
    void TearDown() override
    {
        if (view)
            testing::waitUntil([this] { return !view->catalog().loading(); });
        view.reset();
        RegistryLibraryTest::TearDown();
    }

    testing::AppModelFixture app;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
    testing::ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    std::unique_ptr<WorkspaceView> view;
};

TEST_F(WorkspaceViewRegistryTest, TheSyncCountsFollowTheLibrarysCopiesOfLinkedPatterns)
{
    const GovernanceItem linked =
        patternFile("errors.md", "---\nname: Errors\nmatch: Views.\nregistryId: p1\nversion: 3\n---\nBody.\n");
    patternFile("local.md", "---\nname: Local\nmatch: Forms.\n---\nMine.\n");
    const HostedViewContext context{scenes, host.services, git, {}, [this] { return library.get(); }};
    view.reset(static_cast<WorkspaceView *>(makeWorkspaceView(*session, context, nullptr)));
    view->show();
    ASSERT_TRUE(testing::waitUntil(
        [this] { return !view->catalog().loading() && view->catalog().snapshot().documents.size() == 2; }));
    EXPECT_EQ(view->catalog().snapshot().patternSync, PatternSyncCounts{}) << "no copy fetched yet";
    EXPECT_EQ(view->statusBar()->registryButton()->name(), QStringLiteral("Sign in"));

    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 4, "Newer body.")}}));
    testing::runTask(library->refresh({linked}, {}));
    ASSERT_TRUE(testing::waitUntil(
        [this] { return !view->catalog().loading() && view->catalog().snapshot().patternSync.updateAvailable == 1; }));
    EXPECT_EQ(view->catalog().snapshot().patternSync.localChanges, 0);

    // A change of the library that leaves its copies as they were reads
    // the folder no more.
    const int loads = view->catalogLoads();
    library->clear();
    ASSERT_TRUE(testing::waitUntil([this] { return !view->catalog().loading(); }));
    EXPECT_EQ(view->catalogLoads(), loads + 1) << "forgetting the copies counts again";
    EXPECT_EQ(view->catalog().snapshot().patternSync, PatternSyncCounts{});
    library->clear();
    EXPECT_EQ(view->catalogLoads(), loads + 1);
}

} // namespace
} // namespace quorl
