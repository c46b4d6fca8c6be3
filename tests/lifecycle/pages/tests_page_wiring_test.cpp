#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "conversations/conversation_git.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/tests/lifecycle_tests_page.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "lifecycle/windows/tests/test_window_content.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class TestsPageWiringTest : public ::testing::Test, public AppModelFixture {
protected:
    RecordingDocuments documents;
};

// The road a person takes: the project window's Tests tab shows the page,
// a test's name opens it over the page, and its pop-out button opens the
// test's own window, the one a gate test row of the inspector opens too.
TEST_F(TestsPageWiringTest, TheTestsTabShowsThePageAndATestOpensInItsPeekAndItsOwnWindow)
{
    const std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = root->openSession(makeProject("shop"));
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    const ProjectTest test = runTask(session->record()->insert(
        ProjectTest("pays by card", "e2e", "npm test", std::string("paying works"), TestStatus::approved, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
    SceneRegistry scenes;
    LifecycleDetailWindow::Contents contents;
    contents.test = testWindowContent(documents);
    declareLifecycleDetailScene(scenes, *root, contents);
    ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
    view->setSectionPages(lifecycleSectionPages(documents, {&scenes, nullptr, nullptr}));
    view->resize(1280, 820);
    view->show();

    session->navigate(WorkspaceSection::tests);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LifecycleTestsPage *>(view->page()) != nullptr; }))
        << (view->page() ? view->page()->metaObject()->className() : "no page") << " "
        << (view->page() ? view->page()->objectName().toStdString() : std::string()) << " section "
        << int(session->section()) << " record " << bool(session->record());
    auto *page = qobject_cast<LifecycleTestsPage *>(view->page());
    ASSERT_TRUE(waitUntil([&] { return page->loader().value() && !page->loader().value()->rows.empty(); }))
        << page->loader().issue().value_or("no issue") << " shown " << page->isVisible()
        << " value " << page->loader().value().has_value();
    page->setPeek(test.id);
    ASSERT_NE(page->popout(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->popout()->detail().has_value(); }));

    page->open(test.id);
    EXPECT_FALSE(page->peek().has_value()) << "the peek gives way to the window";
    QWidget *window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && shown->findChild<TestPopout *>())
                window = shown;
        return window != nullptr;
    }));
    auto *windowed = window->findChild<TestPopout *>();
    ASSERT_TRUE(waitUntil([&] { return windowed->detail().has_value(); }));
    EXPECT_EQ(windowed->detail()->test.id, test.id);
    window->close();
}

} // namespace
} // namespace quorl::testing
