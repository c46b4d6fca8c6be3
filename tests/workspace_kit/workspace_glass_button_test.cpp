#include "conversations/views/conversation_toolbar.h"
#include "platform/theme/quorl_theme.h"
#include "support/user_input.h"
#include "workspace_kit/workspace_glass_button.h"

#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

TEST(WorkspaceGlassButtonTest, ShowsOnlyItsIconAndGivesItsTitleToTooltipAndScreenReader)
{
    int runs = 0;
    WorkspaceGlassButton button(u"xmark"_s, u"Close preview"_s, [&] { ++runs; });
    button.show();
    EXPECT_EQ(button.size(), QSize(34, 30));
    EXPECT_TRUE(button.icon().text().isEmpty());
    EXPECT_EQ(button.icon().symbol(), u"xmark"_s);
    EXPECT_FALSE(button.icon().selected());
    EXPECT_EQ(button.icon().toolTip(), u"Close preview"_s);
    EXPECT_EQ(button.icon().accessibleName(), u"Close preview"_s);
    // Well clear of the drawn symbol, still inside the capsule.
    testing::mouseClick(&button.icon(), Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(runs, 1);
    // The corner lies outside the capsule.
    testing::mouseClick(&button.icon(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(runs, 1);
}

TEST(WorkspaceGlassActionTest, TheCapsuleAroundTheLabelTakesTheClick)
{
    struct Case {
        QPoint at;
        int runs;
    };
    int runs = 0;
    WorkspaceGlassAction action(u"arrow.up.circle"_s, u"Publish…"_s, [&] { ++runs; });
    action.resize(action.sizeHint());
    action.show();
    const int middle = action.height() / 2;
    const Case cases[] = {
        {{action.width() / 2, middle}, 1},    // on the text
        {{4, middle}, 1},                     // in the inset before the icon
        {{action.width() - 4, middle}, 1},    // in the inset after the text
        {{1, 1}, 0},                          // the corner, outside the capsule
        {{action.width() - 1, 1}, 0},
    };
    for (const Case &click : cases) {
        runs = 0;
        testing::mouseClick(&action, Qt::LeftButton, {}, click.at);
        EXPECT_EQ(runs, click.runs) << click.at.x() << "," << click.at.y();
    }
    action.setEnabled(false);
    runs = 0;
    testing::mouseClick(&action, Qt::LeftButton, {}, {action.width() / 2, middle});
    EXPECT_EQ(runs, 0);
}

TEST(WorkspaceGlassActionTest, ALongerTitleWidensItAtTheSameHeightAndAddsNoTooltip)
{
    WorkspaceGlassAction shorter(u"arrow.up.circle"_s, u"Publish…"_s, [] {});
    WorkspaceGlassAction longer(u"arrow.up.circle"_s, u"Publish this pattern to the shared registry…"_s, [] {});
    EXPECT_GT(longer.sizeHint().width(), shorter.sizeHint().width());
    EXPECT_EQ(shorter.sizeHint().height(), 30);
    EXPECT_EQ(longer.sizeHint().height(), 30);
    // The label is inset 10 on each side of the icon, the gap and the text.
    const QFontMetrics metrics(shorter.font());
    EXPECT_EQ(shorter.sizeHint().width(), 10 + 14 + 6 + metrics.horizontalAdvance(u"Publish…"_s) + 10);
    EXPECT_EQ(shorter.font(), QuorlTheme::font(14, QFont::Medium));
    EXPECT_TRUE(shorter.toolTip().isEmpty());
    EXPECT_EQ(shorter.text(), u"Publish…"_s);
}

} // namespace
} // namespace quorl
