#include "conversation_tools_fixture.h"
#include "conversations/conversation_git.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "platform/views/scene_registry.h"
#include "record/types/item.h"
#include "record_builders.h"
#include "shell/project_window/workspace_view.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QLabel>

namespace quorl::testing {
namespace {

class PlanningTabTest : public ConversationToolsTest {
protected:
    std::unique_ptr<WorkspaceView> shownView()
    {
        auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
        view->setSectionPages(lifecycleSectionPages(documents, {&scenes, &host.services, &host.motion}));
        view->resize(1180, 820);
        view->show();
        settle();
        return view;
    }
    static void settle()
    {
        for (int n = 0; n < 20; ++n)
            QCoreApplication::processEvents();
    }

    RecordingDocuments documents;
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
};

TEST_F(PlanningTabTest, ThePlanningTabShowsTheOpenItemsAndARecordThatFailedShowsItsIssue)
{
    open();
    runTask(store().insert(itemRecord("Login page")));
    auto view = shownView();
    session->setSection(WorkspaceSection::planning);
    settle();
    auto *page = qobject_cast<LifecyclePlanningPage *>(view->page());
    ASSERT_NE(page, nullptr) << "the Planning tab shows the Planning page";
    ASSERT_TRUE(waitUntil([&] { return page->loader().value() && page->loader().value()->snapshot->rows.size() == 1; }));
    EXPECT_EQ(page->caption(), QStringLiteral("1 item · by priority"));
    EXPECT_EQ(page->table()->sections().front().rows.size(), 1u);

    const std::string reason = "The project's record could not be opened: the disk is full.";
    session->setRecord(nullptr);
    session->setRecordIssue(reason);
    session->navigate(WorkspaceSection::home);
    settle();
    session->navigate(WorkspaceSection::planning);
    settle();
    auto *line = qobject_cast<LifecycleRecordIssue *>(view->page());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().text().toStdString(), reason);
}

} // namespace
} // namespace quorl::testing
