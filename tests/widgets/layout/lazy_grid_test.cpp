#include "widgets/layout/lazy_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorl {
namespace {

void settleGrid()
{
    for (int turn = 0; turn < 40; ++turn)
        QApplication::processEvents();
}

// A page as the library's: a heading above the grid and a button below
// it in a scroll area 400 points high, with cells 100 wide at least, 10
// apart, estimated 40 high and each `height` high once made.
struct GridPage {
    std::shared_ptr<std::vector<int>> made = std::make_shared<std::vector<int>>();
    QScrollArea area;
    QWidget *content = new QWidget;
    QPushButton *above = new QPushButton(QStringLiteral("above"));
    QPushButton *below = new QPushButton(QStringLiteral("below"));
    LazyGrid *grid = nullptr;

    explicit GridPage(int count, int height = 40)
    {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        above->setFixedHeight(100);
        column->addWidget(above);
        LazyGrid::Cells cells;
        cells.count = count;
        cells.minimumWidth = 100;
        cells.spacing = 10;
        cells.estimate = 40;
        cells.make = [made = made, height](int cell) {
            made->push_back(cell);
            auto *button = new QPushButton(QString::number(cell));
            button->setObjectName(QString::number(cell));
            button->setFixedHeight(height);
            return button;
        };
        grid = new LazyGrid(std::move(cells));
        column->addWidget(grid);
        column->addWidget(below);
        column->addStretch(1);
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setWidget(content);
        // Three columns of 100 in 320 points beside the scroll bar.
        area.resize(320 + area.verticalScrollBar()->sizeHint().width(), 400);
        area.show();
        settleGrid();
    }

    QScrollBar &bar() const { return *area.verticalScrollBar(); }
};

TEST(LazyGridTest, MakesTheRowsInViewAtOnceAndThoseNearItOnLaterTurns)
{
    GridPage page(3'000);
    ASSERT_EQ(page.grid->columns(page.grid->width()), 3);
    // 400 points of view below the 100 of the heading, and one screen
    // more: 800 points of rows 50 apart, three cells a row.
    EXPECT_LE(page.made->size(), std::size_t(17 * 3));
    EXPECT_GE(page.made->size(), std::size_t(12 * 3));
    ASSERT_NE(page.grid->made(0), nullptr);
    EXPECT_EQ(page.grid->made(0)->geometry(), QRect(0, 0, 100, 40));
    EXPECT_EQ(page.grid->made(4)->geometry(), QRect(110, 50, 100, 40));
    EXPECT_EQ(page.grid->made(600), nullptr);
    // Rows not made count with their estimate.
    EXPECT_EQ(page.grid->height(), 1'000 * 50 - 10);

    page.bar().setValue(page.bar().maximum());
    settleGrid();
    ASSERT_NE(page.grid->made(2'999), nullptr);
    EXPECT_TRUE(page.grid->made(2'999)->isVisible());
    EXPECT_EQ(page.grid->made(2'999)->geometry().topLeft(), QPoint(220, 999 * 50));
    EXPECT_LE(page.made->size(), std::size_t(40 * 3)) << "the rows scrolled past are not made";
    EXPECT_EQ(page.grid->made(900), nullptr);
    // What was made stays.
    EXPECT_NE(page.grid->made(0), nullptr);
}

TEST(LazyGridTest, AMadeRowTakesItsTallestCellsHeightAndTheRowsBelowFollow)
{
    GridPage page(300, 70);
    EXPECT_EQ(page.grid->made(3)->y(), 80);
    EXPECT_EQ(page.grid->made(6)->y(), 160);
    const std::size_t rowsMade = page.made->size() / 3;
    EXPECT_EQ(page.grid->height(), int(rowsMade) * 80 + int(100 - rowsMade) * 50 - 10);

    // A cell that grows makes its row taller.
    page.grid->made(4)->setFixedHeight(120);
    settleGrid();
    EXPECT_EQ(page.grid->made(3)->height(), 70);
    EXPECT_EQ(page.grid->made(6)->y(), 80 + 130);
}

TEST(LazyGridTest, AWiderGridTakesMoreColumnsAndPlacesTheMadeCellsAgain)
{
    GridPage page(40);
    page.area.resize(page.area.width() + 110, 400);
    settleGrid();
    ASSERT_EQ(page.grid->columns(page.grid->width()), 4);
    EXPECT_EQ(page.grid->made(4)->geometry().topLeft(), QPoint(0, 50));
    EXPECT_EQ(page.grid->made(3)->geometry().topLeft(), QPoint(330, 0));
}

TEST(LazyGridTest, TabWalksEveryCellInItsOrderBetweenWhatStandsAboveAndBelowIt)
{
    GridPage page(300);
    // Scrolled to the end first, then back to the top: the last cells were
    // made before those just below the first screen.
    page.bar().setValue(page.bar().maximum());
    settleGrid();
    page.bar().setValue(0);
    settleGrid();
    ASSERT_EQ(page.grid->made(150), nullptr);

    page.above->setFocus(Qt::TabFocusReason);
    std::vector<QWidget *> walked;
    for (int step = 0; step < 400 && QApplication::focusWidget() != page.below; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        settleGrid();
        walked.push_back(QApplication::focusWidget());
    }
    // Tab scrolls each cell it reaches into view, and the rows after it
    // are made on the next turns.
    ASSERT_EQ(walked.size(), 301u);
    for (int cell = 0; cell < 300; ++cell)
        EXPECT_EQ(walked[std::size_t(cell)], page.grid->made(cell)) << "cell " << cell;
    EXPECT_EQ(walked.back(), page.below);
}

} // namespace
} // namespace quorl
