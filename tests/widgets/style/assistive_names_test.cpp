#include "widgets/style/assistive_names.h"

#include "support/views/assistive_events.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A name or description set again as it stands tells a screen reader
// nothing; a change tells it once, each time.
TEST(AssistiveNames, ASetTellsAScreenReaderOnlyOfAChange)
{
    QPushButton control;
    control.show();
    testing::AssistiveEvents events;
    for (int set = 0; set < 3; ++set) {
        setAssistiveName(control, QStringLiteral("Send"));
        setAssistiveDescription(control, QStringLiteral("Sends the message"));
    }
    EXPECT_EQ(events.count(&control, QAccessible::NameChanged), 1);
    EXPECT_EQ(events.count(&control, QAccessible::DescriptionChanged), 1);
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Send"));
    EXPECT_EQ(control.accessibleDescription(), QStringLiteral("Sends the message"));
    setAssistiveName(control, QStringLiteral("Sending…"));
    setAssistiveDescription(control, QString());
    EXPECT_EQ(events.count(&control, QAccessible::NameChanged), 2);
    EXPECT_EQ(events.count(&control, QAccessible::DescriptionChanged), 2);
    // Qt's own setter tells of the same name again, which is why views
    // name their controls through the kit.
    control.setAccessibleName(QStringLiteral("Sending…"));
    EXPECT_EQ(events.count(&control, QAccessible::NameChanged), 3);
}

} // namespace
} // namespace quorl
