#include "desktop_root_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/project_panel_position.h"
#include "app/project_panel_state.h"
#include "app/recent_projects.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(ProjectPanelFrame, SitsAtItsCornerOrEdgeInScreenCoordinates)
{
    // An area below a 30-high bar, y growing downwards.
    const QRectF area(0, 30, 1000, 770);
    struct Case {
        ProjectPanelPosition position;
        qreal width;
        QRectF frame;
    };
    const std::vector<Case> cases{
        {ProjectPanelPosition::topLeft, 190, QRectF(12, 42, 190, 100)},
        {ProjectPanelPosition::topMiddle, 190, QRectF(405, 42, 190, 100)},
        {ProjectPanelPosition::topMiddle, 191, QRectF(405, 42, 191, 100)},
        {ProjectPanelPosition::topRight, 190, QRectF(798, 42, 190, 100)},
        {ProjectPanelPosition::bottomLeft, 190, QRectF(12, 688, 190, 100)},
        {ProjectPanelPosition::bottomMiddle, 190, QRectF(405, 688, 190, 100)},
        {ProjectPanelPosition::bottomMiddle, 191, QRectF(405, 688, 191, 100)},
        {ProjectPanelPosition::bottomRight, 191, QRectF(797, 688, 191, 100)},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(projectPanelFrame(testCase.position, QSizeF(testCase.width, 100), area, 12), testCase.frame)
            << rawValue(testCase.position) << " " << testCase.width;
    // Halves round away from zero on an area left of the origin too.
    EXPECT_EQ(projectPanelFrame(ProjectPanelPosition::topMiddle, QSizeF(191, 10), QRectF(-1000, 0, 1000, 500), 12).x(),
              -596);
}

class ProjectPanelRows : public ::testing::Test, protected testing::DesktopRootFixture {
protected:
    std::shared_ptr<ConversationRuntime> listed(const fs::path &project,
                                                std::optional<std::string> workflowProject = std::nullopt)
    {
        return listConversation(*root, "Conversation", project.string(), std::move(workflowProject));
    }

    std::vector<ProjectPanelState::Row> rows(const std::map<std::string, int> &inputs = {})
    {
        return ProjectPanelState::derive(root->panelSessions(), inputs).rows;
    }
};

TEST_F(ProjectPanelRows, NothingOpenGivesNoRows)
{
    EXPECT_TRUE(rows().empty());
}

TEST_F(ProjectPanelRows, ListsWindowedWaitingAndWorkingProjectsInTheirOrder)
{
    const fs::path windowed = makeProject("windowed");
    const fs::path waiting = makeProject("waiting");
    const fs::path busy = makeProject("busy");
    const fs::path quiet = makeProject("quiet");
    for (const fs::path &folder : {windowed, waiting, busy, quiet})
        ASSERT_NE(root->openSession(folder), nullptr);
    root->session(windowed)->setWindowCount(1);
    RecentProject named(windowed.string());
    named.name = "Atlas";
    named.colorHex = "#2563eb";
    testing::replaceRecentProjects(*root, {named});

    // Counted for the workflow folder, however its path is written.
    auto asking = listed(home, waiting.string() + "/./");
    asking->setNeedsAttention(true);
    listed(busy)->setForking(true);

    struct Expected {
        fs::path folder;
        const char *name;
        std::optional<std::string> colour;
        bool waiting;
        bool working;
        bool conversation;
    };
    const std::vector<Expected> expected{
        {windowed, "Atlas", "#2563eb", false, false, false},
        {waiting, "waiting", std::nullopt, true, false, true},
        {busy, "busy", std::nullopt, false, true, false},
    };
    const auto derived = rows();
    ASSERT_EQ(derived.size(), expected.size());
    for (std::size_t index = 0; index < derived.size(); ++index) {
        const auto &row = derived[index];
        const Expected &want = expected[index];
        EXPECT_EQ(row.path, want.folder.string());
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.colorHex, want.colour) << row.name;
        EXPECT_EQ(row.waiting, want.waiting) << row.name;
        EXPECT_EQ(row.working, want.working) << row.name;
        EXPECT_EQ(row.conversation.has_value(), want.conversation) << row.name;
    }
    EXPECT_EQ(derived[1].conversation, asking->id());
}

TEST_F(ProjectPanelRows, ARecordCountMakesTheRowWaitWithoutAConversation)
{
    const fs::path site = makeProject("site");
    const fs::path other = makeProject("other");
    ASSERT_NE(root->openSession(site), nullptr);
    ASSERT_NE(root->openSession(other), nullptr);
    listed(site)->setNeedsAttention(true);

    struct Case {
        int siteCount;
        bool siteConversation;
        std::size_t rows;
    };
    // A count of 0 is no count: the attention items decide.
    for (const Case &testCase : {Case{2, false, 2}, Case{0, true, 1}, Case{-1, true, 1}}) {
        std::map<std::string, int> inputs{{site.string(), testCase.siteCount}};
        if (testCase.rows == 2)
            inputs[other.string()] = 1;
        const auto derived = rows(inputs);
        ASSERT_EQ(derived.size(), testCase.rows) << testCase.siteCount;
        EXPECT_TRUE(derived[0].waiting);
        EXPECT_EQ(derived[0].conversation.has_value(), testCase.siteConversation) << testCase.siteCount;
        if (testCase.rows == 2) {
            EXPECT_EQ(derived[1].path, other.string());
            EXPECT_TRUE(derived[1].waiting);
            EXPECT_FALSE(derived[1].conversation);
        }
    }
}

} // namespace
} // namespace quorl
