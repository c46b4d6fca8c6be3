#include "support/user_input.h"
#include "support/views/fixed_motion.h"
#include "widgets/layout/cell_rows.h"
#include "widgets/peeks/peek.h"
#include "widgets/tables/table_layout.h"

#include <QApplication>
#include <QLabel>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(TableWidths, FitsTheFixedColumnsIntoTheirBudget)
{
    struct Case {
        const char *name;
        ColumnWidths widths;
        double width;
        bool flexible;
        ColumnWidths expected;
    };
    const Case cases[] = {
        {"narrow ones keep theirs, the widest gets the share", {{0, 100}, {1, 300}, {2, 50}}, 500, true,
         {{0, 100}, {1, 150}, {2, 50}}},
        {"no flexible column: the whole width, cut equally", {{0, 200}, {1, 200}}, 300, false, {{0, 150}, {1, 150}}},
        {"fits its sixty per cent: unchanged", {{0, 100}, {1, 80}}, 400, true, {{0, 100}, {1, 80}}},
        {"one column gets exactly the budget", {{0, 500}}, 400, true, {{0, 240}}},
        {"no room yet: unchanged", {{0, 100}, {1, 300}}, 0, true, {{0, 100}, {1, 300}}},
        {"a negative width: unchanged", {{0, 100}}, -20, false, {{0, 100}}},
        {"no fixed columns", {}, 300, true, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TableWidths::allocate(test.widths, test.width, test.flexible), test.expected);
    }
}

TEST(TableWidths, AWidthMovesOnlyByMoreThanHalfAPointAndReportsKeepTheLargest)
{
    EXPECT_FALSE(TableWidths::moved(400, 400.5));
    EXPECT_FALSE(TableWidths::moved(400, 399.5));
    EXPECT_TRUE(TableWidths::moved(400, 400.51));
    EXPECT_TRUE(TableWidths::moved(0, 300));
    ColumnWidths combined{{0, 80}};
    TableWidths::combine(combined, {{0, 60}, {2, 30}});
    TableWidths::combine(combined, {{2, 45}});
    EXPECT_EQ(combined, (ColumnWidths{{0, 80}, {2, 45}}));
}

TEST(TableGroups, SectionsFollowTheFirstAppearanceOfEachKey)
{
    const QString keys[] = {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")};
    const auto group = [&keys](int row) { return keys[row]; };
    EXPECT_EQ(TableGroups::sections(3, group),
              (std::vector<TableSection>{{QStringLiteral("B"), {0, 2}}, {QStringLiteral("A"), {1}}}));
    EXPECT_EQ(TableGroups::sections(3, {}), (std::vector<TableSection>{{std::nullopt, {0, 1, 2}}}));
    EXPECT_EQ(TableGroups::sections(0, {}), (std::vector<TableSection>{{std::nullopt, {}}}))
        << "ungrouped, no rows still make the one section";
    EXPECT_TRUE(TableGroups::sections(0, group).empty());
}

TEST(TableGroups, OrderedSortsByKeyAndKeepsTheInputOrderWithinAKey)
{
    struct Case {
        std::vector<std::pair<char, int>> rows;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{{'a', 0}}, "a"},
        {{{'a', 2}, {'b', 0}, {'c', 1}}, "bca"},
        // Equal keys stay as given, however many.
        {{{'a', 1}, {'b', 0}, {'c', 1}, {'d', 0}, {'e', 1}, {'f', 0}}, "bdface"},
        {{{'a', 3}, {'b', -1}, {'c', 3}, {'d', -1}}, "bdac"},
    };
    for (const Case &test : cases) {
        const auto sorted
            = TableGroups::ordered(test.rows, [](const std::pair<char, int> &row) { return row.second; });
        std::string names;
        for (const auto &row : sorted)
            names += row.first;
        EXPECT_EQ(names, test.expected);
    }
}

TEST(CellRows, CountsColumnsAndCellsFromTheWidth)
{
    struct Case {
        double width;
        double minimum;
        double gap;
        int columns;
        double cell;
    };
    const Case cases[] = {
        // The tile grid.
        {806.4, TileRows::minimumWidth, 0, 2, 403.2},
        {806.3, TileRows::minimumWidth, 0, 1, 806.3},
        {300, TileRows::minimumWidth, 0, 1, 300},
        // A document's columns.
        {600, 200, 12, 2, 294},
        {412, 200, 12, 2, 200},
        {411, 200, 12, 1, 411},
        {636, 200, 12, 3, 204},
        {150, 200, 12, 1, 150},
        // No step and an unbounded width still give one column.
        {500, 0, 0, 1, 500},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.width);
        EXPECT_EQ(CellRows::columnCount(test.width, test.minimum, test.gap), test.columns);
        EXPECT_DOUBLE_EQ(CellRows::cellWidth(test.width, test.minimum, test.gap), test.cell);
    }
    EXPECT_EQ(CellRows::columnCount(std::numeric_limits<double>::infinity(), 200, 12), 1);
}

TEST(CellRows, SplitsItemsIntoRowsAsTallAsTheirTallest)
{
    EXPECT_EQ(CellRows::split({10, 30, 20, 5, 7}, 2),
              (std::vector<CellRows::Row>{{0, 2, 30}, {2, 4, 20}, {4, 5, 7}}));
    EXPECT_TRUE(CellRows::split({}, 3).empty());
}

// A child of a fixed height, for the layout to measure.
QLabel *tileOfHeight(int height)
{
    auto *tile = new QLabel;
    tile->setFixedHeight(height);
    return tile;
}

TEST(CellRows, PlacesEveryChildAtItsCellAndTheRowsHeight)
{
    QWidget grid;
    auto *rows = new LifecycleParts::Columns(200, 12, &grid);
    const int heights[] = {120, 180, 50, 60, 70};
    std::vector<QLabel *> tiles;
    for (const int height : heights) {
        tiles.push_back(tileOfHeight(height));
        rows->addWidget(tiles.back());
    }
    EXPECT_EQ(rows->heightForWidth(600), 180 + 12 + 60 + 12 + 70);
    EXPECT_EQ(rows->sizeHint(), QSize(200, 120 + 180 + 50 + 60 + 70 + 4 * 12)) << "one column of the minimum";
    rows->setGeometry(QRect(0, 0, 600, 400));
    EXPECT_EQ(tiles[0]->geometry().x(), 0);
    EXPECT_EQ(tiles[1]->geometry().x(), 306);
    EXPECT_EQ(tiles[4]->geometry().topLeft(), QPoint(0, 180 + 12 + 60 + 12)) << "alone at the left of the last row";
    EXPECT_EQ(tiles[4]->geometry().width(), 294);

    QWidget empty;
    auto *none = new TileRows(&empty);
    EXPECT_EQ(none->heightForWidth(900), 0);
}

TEST(Peek, SizesThePopoutToItsArea)
{
    EXPECT_EQ(LifecycleParts::Peek::popoutSize({2000, 1600}), QSizeF(1190.4, 1036.8));
    EXPECT_EQ(LifecycleParts::Peek::popoutSize({1400, 1300}), QSizeF(1190.4, 1036.8));
    const QSizeF small = LifecycleParts::Peek::popoutSize({1000, 800});
    EXPECT_DOUBLE_EQ(small.width(), 940);
    EXPECT_DOUBLE_EQ(small.height(), 688);
}

TEST(Peek, OpensSwitchesAndClosesOnAClickOnTheVeil)
{
    testing::FixedMotion still(true);
    QWidget page;
    page.resize(1000, 800);
    std::vector<QUuid> made;
    auto *peek = new LifecycleParts::Peek(
        &page,
        [&made](const QUuid &id) {
            made.push_back(id);
            return new QLabel(id.toString());
        },
        &still);
    int registered = 0;
    peek->setDimsWindow([&registered](std::function<void()> close) {
        ++registered;
        return [&registered, close] { --registered; };
    });
    page.show();
    EXPECT_FALSE(peek->isVisible()) << "closed, the page is untouched";

    const QUuid first = QUuid::createUuid();
    peek->setId(first);
    ASSERT_TRUE(peek->popout());
    EXPECT_TRUE(peek->isVisible());
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(peek->popout()->geometry(), QRect(30, 800 - 24 - 688, 940, 688));

    const QUuid second = QUuid::createUuid();
    peek->setId(second);
    EXPECT_EQ(made, (std::vector<QUuid>{first, second}));
    EXPECT_EQ(registered, 1) << "switching keeps the veil";

    testing::mouseClick(peek, Qt::LeftButton, {}, QPoint(500, 400));
    EXPECT_EQ(peek->id(), second) << "a click inside the pop-out keeps it";
    testing::mouseClick(peek, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(peek->id(), std::nullopt);
    EXPECT_EQ(registered, 0);
    EXPECT_FALSE(peek->isVisible());
}

TEST(Peek, MovesOnItsCurveUnlessTheDesktopAsksForLessMotion)
{
    testing::FixedMotion moving(false);
    QWidget page;
    page.resize(1000, 800);
    auto *peek = new LifecycleParts::Peek(&page, [](const QUuid &) { return nullptr; }, &moving);
    page.show();
    peek->setId(QUuid::createUuid());
    EXPECT_EQ(peek->shown(), 0) << "it starts from the bottom edge";
    ASSERT_TRUE(peek->popout()) << "a pop-out that draws nothing still has its place";
    EXPECT_EQ(peek->popout()->y(), 800);
    peek->motion().pause();
    peek->motion().setCurrentTime(LifecycleParts::Peek::motionMilliseconds / 2);
    EXPECT_GT(peek->shown(), 0.9) << "fast at first, gentle at the end";
    EXPECT_LT(peek->shown(), 1);
    peek->motion().setCurrentTime(LifecycleParts::Peek::motionMilliseconds);
    EXPECT_EQ(peek->shown(), 1);
    EXPECT_EQ(peek->popout()->y(), 800 - 24 - 688);
}

} // namespace
} // namespace quorl
