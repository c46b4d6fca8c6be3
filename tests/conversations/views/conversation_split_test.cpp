#include "conversations/views/conversation_split.h"
#include "conversations/views/conversation_toolbar.h"
#include "support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

namespace quorl::testing {
namespace {

using namespace Qt::StringLiterals;

TEST(ConversationSplitLayout, LeadingWidthKeepsBothMinimumsOrHalvesTheRoom)
{
    struct Case {
        double total;
        double fraction;
        double minimum;
        double leading;
    };
    const Case cases[] = {
        {801, 0.5, 320, 400}, {801, 0.1, 320, 320}, {801, 0.9, 320, 480},
        {601, 0.9, 320, 300}, {0.5, 0.5, 0, 0},     {801, -3, 320, 320},
        {801, 7, 320, 480},   {0, 0.5, 320, 0},     {1001, 0.25, 100, 250},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(::testing::Message() << each.total << " / " << each.fraction << " / " << each.minimum);
        EXPECT_DOUBLE_EQ(ConversationSplit::leadingWidth(each.total, each.fraction, each.minimum), each.leading);
    }
}

// A split of two plain panes in a window, its share kept in a settings file
// of its own.
class ConversationSplitTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    QWidget window;

    ConversationSplit &make(double minimum, int width, const char *key = ConversationSplit::storyKey)
    {
        auto *split = new ConversationSplit(defaults, QString::fromLatin1(key), minimum, new QWidget, new QWidget,
                                            &window);
        split->setGeometry(0, 0, width, 300);
        window.resize(width, 300);
        window.show();
        split->show();
        return *split;
    }

    static void send(QWidget &target, QEvent::Type type, double globalX, Qt::MouseButtons buttons)
    {
        const QPointF local(4, 100);
        const QPointF global(globalX, 100);
        QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    // Presses the divider at x 1000 on the screen, moves it by each step in
    // turn (from the press point) and lets go.
    static void drag(ConversationSplit &split, std::initializer_list<double> steps)
    {
        QWidget &divider = *split.divider();
        send(divider, QEvent::MouseButtonPress, 1000, Qt::LeftButton);
        for (const double step : steps)
            send(divider, QEvent::MouseMove, 1000 + step, Qt::LeftButton);
        send(divider, QEvent::MouseButtonRelease, 1000 + *(steps.end() - 1), Qt::NoButton);
    }
};

TEST_F(ConversationSplitTest, DraggingMovesTheShareWithinTheMinimumsAndSavesIt)
{
    ConversationSplit &split = make(320, 801);
    EXPECT_EQ(split.leading()->width(), 400);
    EXPECT_EQ(split.trailing()->geometry(), QRect(401, 0, 400, 300));
    EXPECT_EQ(split.divider()->geometry(), QRect(396, 0, 9, 300));
    EXPECT_EQ(split.divider()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(split.divider()->toolTip(), u"Drag to change the widths; double-click for half each"_s);

    // Each step is measured from where the drag began, not from the last.
    drag(split, {20, 40});
    EXPECT_DOUBLE_EQ(split.fraction(), 0.5 + 40.0 / 800);
    EXPECT_EQ(split.leading()->width(), 440);
    EXPECT_DOUBLE_EQ(defaults.value(QStringLiteral("conversationSplit.story")).toDouble(), 0.55);

    // The next drag starts from the share the last one left.
    drag(split, {-10});
    EXPECT_DOUBLE_EQ(split.fraction(), 0.55 - 10.0 / 800);

    // Past either side it stops at the minimum's share of the room.
    drag(split, {-500});
    EXPECT_DOUBLE_EQ(split.fraction(), 320.0 / 800);
    EXPECT_EQ(split.leading()->width(), 320);
    drag(split, {900});
    EXPECT_DOUBLE_EQ(split.fraction(), 1 - 320.0 / 800);
    EXPECT_EQ(split.divider()->accessibleName(), u"Divider"_s);
    EXPECT_EQ(split.divider()->accessibleValue(), u"60 percent"_s);

    // A press that never moves a whole pixel is no drag.
    drag(split, {0.5});
    EXPECT_DOUBLE_EQ(split.fraction(), 0.6);

    testing::mouseDClick(split.divider(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(split.fraction(), 0.5);
    EXPECT_EQ(split.divider()->accessibleValue(), u"50 percent"_s);
}

TEST_F(ConversationSplitTest, TheShareIsKeptPerKeyAndSharedBySplitsOfOneKey)
{
    ConversationSplit &story = make(100, 1001);
    drag(story, {-250});
    EXPECT_DOUBLE_EQ(story.fraction(), 0.25);

    // Another story window lays out with the same share; an item window
    // keeps its own.
    ConversationSplit &again = make(100, 1001);
    EXPECT_EQ(again.leading()->width(), 250);
    ConversationSplit &item = make(100, 1001, ConversationSplit::itemKey);
    EXPECT_EQ(item.leading()->width(), 500);
    drag(item, {100});
    defaults.sync();
    QSettings reread(defaults.fileName(), QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("conversationSplit.story")).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("conversationSplit.item")).toDouble(), 0.6);
    EXPECT_FALSE(reread.contains(QStringLiteral("conversationSplit.document")));
}

TEST_F(ConversationSplitTest, WithoutRoomForBothMinimumsEveryDragGivesHalfAndNoWidthIgnoresIt)
{
    ConversationSplit &narrow = make(320, 601);
    narrow.setFraction(0.9);
    EXPECT_EQ(narrow.leading()->width(), 300);
    drag(narrow, {-40});
    EXPECT_DOUBLE_EQ(narrow.fraction(), 0.5);

    // A stored share out of range still lays out inside the minimums, and is
    // announced as stored.
    ConversationSplit &wide = make(320, 801);
    wide.setFraction(1.4);
    EXPECT_EQ(wide.leading()->width(), 480);
    EXPECT_EQ(wide.divider()->accessibleValue(), u"140 percent"_s);

    wide.resize(0, 300);
    drag(wide, {30});
    EXPECT_DOUBLE_EQ(wide.fraction(), 1.4);
}

TEST(ConversationToolbar, TheGroupKeepsItsIdealSizeAndASelectedIconDiffersOnlyInWeight)
{
    QWidget window;
    auto *group = new ConversationToolbarGroup(&window);
    auto *plain = new ConversationToolbarIcon(QStringLiteral("link"), false);
    auto *chosen = new ConversationToolbarIcon(QStringLiteral("link"), true);
    group->addControl(plain);
    group->addControl(chosen);
    window.show();
    // Two 34 × 30 icons 2 px apart, inset 4 px.
    const QSize ideal(4 + 34 + 2 + 34 + 4, 4 + 30 + 4);
    EXPECT_EQ(group->size(), ideal);
    for (const int width : {120, 400, 1200}) {
        window.resize(width, 200);
        QApplication::processEvents();
        EXPECT_EQ(group->size(), ideal) << width;
    }
    EXPECT_EQ(plain->size(), QSize(34, 30));
    // Drawn on white, without the window's background.
    const auto drawn = [](QWidget *icon) {
        QImage image(icon->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        icon->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage regular = drawn(plain);
    EXPECT_NE(drawn(chosen), regular);
    chosen->setSelected(false);
    EXPECT_EQ(drawn(chosen), regular);

    // Only the capsule over the frame takes clicks.
    int clicks = 0;
    QObject::connect(plain, &QAbstractButton::clicked, [&] { ++clicks; });
    testing::mouseClick(plain, Qt::LeftButton, {}, QPoint(17, 15));
    testing::mouseClick(plain, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace quorl::testing
