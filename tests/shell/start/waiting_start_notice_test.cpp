#include "shell/start/waiting_start_notice.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(WaitingStartNoticeTest, SaysWhyTheStartWaitsAndStopsTheWaitWhenPressedOrClosed)
{
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "pressed" : "closed");
        int stops = 0;
        const auto notice = showWaitingStartNotice("Quorl is already running as process 41.", [&stops] { ++stops; });
        EXPECT_TRUE(notice->isVisible());
        EXPECT_FALSE(notice->isModal());
        EXPECT_EQ(notice->informativeText(), QStringLiteral("Quorl is already running as process 41."));
        EXPECT_EQ(stops, 0);
        if (pressed)
            notice->findChild<QAbstractButton *>(QStringLiteral("stopWaiting"))->click();
        else
            notice->close();
        EXPECT_EQ(stops, 1);
    }
}

// A start from the desktop has no standard error to read: the refusal it
// prints there shows in a window, as a sentence of its own.
TEST(WaitingStartNoticeTest, TheRefusalOfAStartSaysTheLineItPrintsAsASentence)
{
    const auto refusal = startRefusal(QStringLiteral("quorl: unknown argument \"shop\". Run quorl --help."));
    EXPECT_EQ(refusal->objectName(), QStringLiteral("startRefusal"));
    EXPECT_EQ(refusal->icon(), QMessageBox::Critical);
    EXPECT_EQ(refusal->informativeText(), QStringLiteral("Unknown argument \"shop\". Run quorl --help."));
    // Read, it is closed by its OK.
    refusal->show();
    ASSERT_EQ(refusal->buttons().size(), 1);
    EXPECT_EQ(refusal->standardButton(refusal->buttons().front()), QMessageBox::Ok);
}

} // namespace
} // namespace quorl
