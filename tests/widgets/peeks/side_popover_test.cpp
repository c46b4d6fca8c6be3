#include "widgets/peeks/side_popover.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A panel of a fixed size around which the arrow must still point at the
// anchor wherever the window's or the screen's edge moves the panel.
TEST(SidePopoverTest, TheArrowPointsAtTheTipWhereverTheScreenPushesThePanel)
{
    struct Case {
        const char *name;
        QPoint tip;
        QRect window;
        int top;
        int arrowY;
    };
    const QRect screen(0, 0, 1000, 800);
    const Case cases[] = {
        {"room above and below", QPoint(300, 400), screen, 250, 150},
        {"near the top edge", QPoint(300, 40), screen, 0, 40},
        {"near the bottom edge", QPoint(300, 780), screen, 500, 280},
        {"above the screen: the arrow keeps off the corner", QPoint(300, -50), screen, 0, 18},
        {"near the top of a window lower down", QPoint(300, 150), QRect(0, 100, 1000, 500), 100, 50},
        {"in a window shorter than the panel: the screen holds it", QPoint(300, 150), QRect(0, 100, 1000, 200), 0,
         150},
        {"in a window past the screen's bottom", QPoint(300, 780), QRect(0, 600, 1000, 400), 500, 280},
    };
    for (const Case &c : cases) {
        SidePopover popover(nullptr);
        auto *content = new QWidget;
        content->setFixedSize(400, 298);
        popover.setContent(content);
        popover.adjustSize();
        ASSERT_EQ(popover.height(), 300) << c.name;
        popover.placeFor(c.tip, c.window, screen);
        EXPECT_EQ(popover.pos(), QPoint(c.tip.x(), c.top)) << c.name;
        EXPECT_EQ(popover.arrowTip(), QPoint(0, c.arrowY)) << c.name;
        EXPECT_TRUE(popover.mask().contains(QPoint(2, c.arrowY))) << c.name << ": the arrow is drawn";
        EXPECT_FALSE(popover.mask().contains(QPoint(2, c.arrowY + SidePopover::arrowHalfBase + 4)))
            << c.name << ": beside the arrow lies what is under the popover";
        EXPECT_TRUE(content->geometry().left() > SidePopover::arrowDepth) << c.name << ": the content clears the arrow";
    }
}

} // namespace
} // namespace quorl
