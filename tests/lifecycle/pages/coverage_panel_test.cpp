#include "conversation_tools_fixture.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_scan.h"
#include "lifecycle/pages/home/coverage_panel.h"
#include "widgets/text/themed_label.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(CoveragePanelTiles, AScanWithFilesWinsThenARunningScanThenTheGrid)
{
    CoverageScan empty;
    CoverageScan withFiles;
    withFiles.files.push_back(CoverageFile{"src/main.cpp", 120, 10, {}, {}});
    struct Case {
        const char *name;
        const CoverageScan *scan;
        bool scanning;
        CoveragePanel::Tile tile;
    };
    const std::vector<Case> cases{
        {"no scan", nullptr, false, CoveragePanel::Tile::grid},
        {"a first scan running", nullptr, true, CoveragePanel::Tile::progress},
        {"a scan with files", &withFiles, false, CoveragePanel::Tile::treemap},
        {"a scan with files while another runs", &withFiles, true, CoveragePanel::Tile::treemap},
        {"a scan without files", &empty, false, CoveragePanel::Tile::grid},
        {"a scan without files while another runs", &empty, true, CoveragePanel::Tile::progress},
    };
    for (const Case &each : cases)
        EXPECT_EQ(CoveragePanel::tile(each.scan, each.scanning), each.tile) << each.name;
}

class CoveragePanelTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
    }
};

TEST_F(CoveragePanelTest, WithoutAProjectTheTileShowsTheGridAndAPressOpensTheMap)
{
    int opened = 0;
    CoveragePanel panel(CoverageModel::of(*session), std::nullopt, [&] { ++opened; });
    EXPECT_EQ(panel.shownTile(), CoveragePanel::Tile::grid);
    EXPECT_FALSE(panel.issueLine().isVisibleTo(&panel));
    EXPECT_EQ(panel.preview().size(), QSize(250, 250));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), panel.preview().mapToGlobal(QPointF(20, 20)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel.preview(), &release);
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace quorl::testing
