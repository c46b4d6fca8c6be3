#include "conversations/views/composer/completion_panel.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "widgets/peeks/side_popover.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window drawn with rounded corners shows black where it leaves them
// undrawn on a desktop without a compositor; each is cut to its shape.
TEST(RoundedWindowsTest, EachIsCutToItsRoundedShape)
{
    QWidget owner;
    owner.resize(400, 300);
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    for (const Case &each : std::initializer_list<Case>{
             {"the composer's suggestions", [&owner] { return new CompletionPanel(&owner); }},
             {"the new item form", [&owner] { return new NewItemPopup([] {}, &owner); }},
             {"the side popover", [&owner] { return new SidePopover(&owner); }},
         }) {
        SCOPED_TRACE(each.name);
        std::unique_ptr<QWidget> window(each.make());
        window->resize(240, 160);
        window->show();
        const QRegion shape = window->mask();
        const int right = window->width() - 1;
        const int bottom = window->height() - 1;
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        EXPECT_FALSE(shape.contains(QPoint(right, bottom)));
        EXPECT_TRUE(shape.contains(QPoint(right / 2, bottom / 2)));
        // The edge between the corners stays, its smoothed pixel too.
        EXPECT_TRUE(shape.contains(QPoint(right / 2, 0)));
        EXPECT_TRUE(shape.contains(QPoint(right, bottom / 2)));
    }
}

} // namespace
} // namespace quorl
