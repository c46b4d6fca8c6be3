#include "widgets/layout/scroll_bar_at_once.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A scroll area 300 by 200 whose content is a column holding one block
// of a height the test sets, shown and settled with the block fitting.
struct GrowingPage {
    QScrollArea area;
    QWidget *content = new QWidget;
    QWidget *block = new QWidget;

    GrowingPage()
    {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        block->setFixedHeight(50);
        column->addWidget(block);
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidget(content);
        showScrollBarAtOnce(area);
        area.resize(300, 200);
        area.show();
        // The bar's showing follows the loop; a shown page starts from it.
        for (int turn = 0; turn < 10; ++turn)
            QApplication::processEvents();
    }

    int barWidth() const { return area.verticalScrollBar()->sizeHint().width(); }
};

TEST(ScrollBarAtOnceTest, TheBarComesAndGoesWithTheContentBeforeTheLoopTurns)
{
    GrowingPage page;
    ASSERT_FALSE(page.area.verticalScrollBar()->isVisible());
    ASSERT_EQ(page.content->width(), 300);

    // No event is handled between the growth and the checks: what a paint
    // on the loop's next turn would find.
    page.block->setFixedHeight(1'000);
    layOutNow(page.area);
    EXPECT_TRUE(page.area.verticalScrollBar()->isVisible());
    EXPECT_EQ(page.area.viewport()->width(), 300 - page.barWidth());
    EXPECT_EQ(page.content->width(), 300 - page.barWidth());
    EXPECT_EQ(page.content->height(), 1'000);
    EXPECT_EQ(page.area.verticalScrollBar()->maximum(), 1'000 - 200);

    page.block->setFixedHeight(60);
    layOutNow(page.area);
    EXPECT_FALSE(page.area.verticalScrollBar()->isVisible());
    EXPECT_EQ(page.content->width(), 300);
    EXPECT_EQ(page.content->height(), 200);
}

TEST(ScrollBarAtOnceTest, ARangeSetFromOutsideShowsTheBarAtOnceAndAnAlwaysOffBarStaysOff)
{
    GrowingPage page;
    page.area.verticalScrollBar()->setRange(0, 400);
    EXPECT_TRUE(page.area.verticalScrollBar()->isVisible());
    EXPECT_EQ(page.area.viewport()->width(), 300 - page.barWidth());

    page.area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.block->setFixedHeight(1'000);
    layOutNow(page.area);
    EXPECT_FALSE(page.area.verticalScrollBar()->isVisible());
    EXPECT_EQ(page.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(page.content->width(), 300);
}

TEST(ScrollBarAtOnceTest, AHiddenAreaIsLeftForItsShowing)
{
    GrowingPage page;
    page.area.hide();
    page.block->setFixedHeight(1'000);
    layOutNow(page.area);
    page.area.verticalScrollBar()->setRange(0, 800);
    EXPECT_FALSE(page.area.verticalScrollBar()->isVisible());
    page.area.show();
    for (int turn = 0; turn < 10 && !page.area.verticalScrollBar()->isVisible(); ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(page.area.verticalScrollBar()->isVisible());
    EXPECT_EQ(page.content->width(), 300 - page.barWidth());
}

} // namespace
} // namespace quorl
