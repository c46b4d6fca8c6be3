#include "desktop_root_fixture.h"

#include "app/agents/approval.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/project_panel_row.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(ProjectPanelRowSummary, CountsWhatNeedsThePersonThenWhatWorks)
{
    struct Case {
        int needsYou;
        int working;
        const char *summary;
    };
    const std::vector<Case> cases{
        {1, 0, "1 needs you"}, {2, 0, "2 need you"}, {12, 0, "12 need you"}, {0, 3, "3 working"},
        {1, 3, "1 needs you \u00b7 3 working"}, {2, 1, "2 need you \u00b7 1 working"}, {0, 0, "idle"},
    };
    for (const Case &testCase : cases) {
        ProjectPanelRow row;
        row.needsYou = testCase.needsYou;
        row.working = testCase.working;
        EXPECT_EQ(row.summary(), testCase.summary) << testCase.needsYou << " " << testCase.working;
    }
}

TEST(ProjectPanelNames, NamesAProjectByItsEntryElseByItsFolder)
{
    RecentProject named("/work/named");
    named.name = "Atlas";
    named.colorHex = "#2563EB";
    const std::vector<RecentProject> recent{RecentProject("/work/site"), RecentProject("/work/other/"), named};
    EXPECT_EQ(ProjectLabel::of(recent, "/work/named"), (ProjectLabel{"Atlas", "#2563EB"}));
    struct Case {
        const char *path;
        const char *name;
    };
    for (const Case &testCase : {Case{"/work/site", "site"}, Case{"/work/other/", "other"}, Case{"/elsewhere/x//", "x"},
                                 Case{"/", "/"}, Case{"plain", "plain"}})
        EXPECT_EQ(ProjectLabel::of(recent, testCase.path), (ProjectLabel{testCase.name, std::nullopt}))
            << testCase.path;
}

class ProjectPanel : public ::testing::Test, protected testing::DesktopRootFixture {
protected:
    std::shared_ptr<ConversationRuntime> listed(const std::string &project,
                                                std::optional<std::string> workflowProject = std::nullopt)
    {
        return listConversation(*root, "Conversation", project, std::move(workflowProject));
    }
};

TEST_F(ProjectPanel, ListsProjectsWithAWindowWorkOrSomethingWaiting)
{
    EXPECT_TRUE(root->panelSessions().empty());
    EXPECT_TRUE(ProjectPanelRow::rows(root->panelSessions()).empty());

    const fs::path windowed = makeProject("windowed");
    const fs::path waiting = makeProject("waiting");
    const fs::path busy = makeProject("busy");
    const fs::path quiet = makeProject("quiet");
    for (const fs::path &folder : {windowed, waiting, busy, quiet})
        ASSERT_NE(root->openSession(folder), nullptr);
    root->session(windowed)->setWindowCount(1);

    // Counted for their workflow folder, however its path is written.
    listed(quiet.string(), waiting.string() + "/")->setNeedsAttention(true);
    listed(home.string(), (waiting / "." ).string())->setNeedsAttention(true);
    listed(waiting.string(), quiet.string())->setTurnID("turn");
    listed(busy.string())->setTurnID("turn");
    listed(busy.string())->setForking(true);
    auto both = listed(busy.string());
    both->setNeedsAttention(true);
    both->setApprovals({Approval{QUuid::createUuid(), {}, "Ask", {}, {}, {}, {}, {}, std::nullopt, {}}});
    both->setTurnID("turn");
    // The quiet project's conversation works for another folder, so the
    // quiet project itself has nothing: it is left out.
    listed(windowed.string(), quiet.string() + "/x");

    struct Expected {
        fs::path folder;
        int needsYou;
        int working;
        const char *summary;
    };
    const std::vector<Expected> expected{
        {windowed, 0, 0, "idle"},
        {waiting, 2, 0, "2 need you"},
        {busy, 1, 3, "1 needs you \u00b7 3 working"},
        {quiet, 0, 1, "1 working"},
    };
    const std::vector<ProjectPanelRow> rows = ProjectPanelRow::rows(root->panelSessions());
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].path, expected[index].folder.string());
        EXPECT_EQ(rows[index].name, expected[index].folder.filename().string());
        EXPECT_EQ(rows[index].needsYou, expected[index].needsYou) << rows[index].name;
        EXPECT_EQ(rows[index].working, expected[index].working) << rows[index].name;
        EXPECT_EQ(rows[index].summary(), expected[index].summary) << rows[index].name;
    }

    // Quiet once its conversation stops: without a window it is gone.
    for (const auto &runtime : root->conversations())
        if (runtime->record().workflowProject == quiet.string())
            runtime->setTurnID(std::nullopt);
    EXPECT_EQ(ProjectPanelRow::rows(root->panelSessions()).size(), 3u);

    // The list is the same asked of a session; the root leads when it has a
    // project itself.
    AppModel *session = root->session(busy);
    EXPECT_EQ(session->panelSessions(), root->panelSessions());
    root->openProject(makeProject("root-project"));
    ASSERT_EQ(root->panelSessions().size(), 5u);
    EXPECT_EQ(root->panelSessions().front(), root.get());
    EXPECT_EQ(session->panelSessions(), root->panelSessions());
}

TEST_F(ProjectPanel, FocusesAnOpenProjectAndIgnoresAnUnknownPath)
{
    const fs::path site = makeProject("site");
    AppModel *session = root->openSession(site);
    ASSERT_NE(session, nullptr);
    int revealed = 0;
    session->revealWorkspace = [&] { ++revealed; };

    root->focusProject((home / "nowhere").string());
    EXPECT_EQ(desktop.activations, 0);
    EXPECT_EQ(revealed, 0);

    // Without project windows the session's own workspace comes forward.
    root->focusProject(site.string() + "/");
    EXPECT_EQ(desktop.activations, 1);
    EXPECT_EQ(revealed, 1);

    std::vector<std::pair<fs::path, std::optional<WorkspaceSection>>> opened;
    root->shared().openProjectWindow = [&](const fs::path &folder, std::optional<WorkspaceSection> section) {
        opened.emplace_back(folder, section);
    };
    root->focusProject(site.string());
    EXPECT_EQ(desktop.activations, 2);
    EXPECT_EQ(revealed, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, site);
    EXPECT_EQ(opened[0].second, std::nullopt);
}

TEST_F(ProjectPanel, FocusingAConversationShowsItInItsProjectWindow)
{
    const fs::path site = makeProject("site");
    auto runtime = listed(home.string(), site.string());
    std::vector<fs::path> opened;

    root->focusConversation(QUuid::createUuid());
    EXPECT_EQ(desktop.activations, 0);
    EXPECT_TRUE(root->shared().sessions().empty());

    root->shared().openProjectWindow = [&](const fs::path &folder, std::optional<WorkspaceSection>) {
        opened.push_back(folder);
    };
    root->focusConversation(runtime->id());
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    AppModel &session = *root->shared().sessions().front();
    EXPECT_EQ(session.project(), site);
    EXPECT_EQ(session.selection(), runtime->id());
    EXPECT_EQ(session.section(), WorkspaceSection::conversations);
    EXPECT_EQ(opened, std::vector<fs::path>{site});
    EXPECT_EQ(desktop.activations, 2);

    // An unsaved pattern edit keeps the section and says why.
    session.setSection(WorkspaceSection::home);
    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    root->focusConversation(runtime->id());
    EXPECT_EQ(session.section(), WorkspaceSection::home);
    EXPECT_EQ(session.issue(),
              "An edit to a pattern or principle has not saved; resolve it on its page before navigating.");
}

} // namespace
} // namespace quorl
