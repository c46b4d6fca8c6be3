#include "conversations/views/transcript/transcript_navigation.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "transcript_pane.h"
#include "widgets/text/text_find_bar.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace transcript_test;

TEST(TranscriptView, AppendingRendersOnlyTheNewEntryAndKeepsSelectionAndPlace)
{
    Pane pane(conversation(30));
    EXPECT_EQ(pane.renders, 30);
    EXPECT_EQ(pane.text().records().size(), 30u);
    EXPECT_EQ(pane.text().records().back().location + pane.text().records().back().length,
              pane.text().document()->characterCount() - 1);

    pane.text().asPerson([&] { pane.bar().setValue(300); });
    EXPECT_FALSE(pane.text().pinnedToTail);
    pane.select(QStringLiteral("Answer number 3:"));
    const QTextCursor before = pane.text().textCursor();

    pane.renders = 0;
    pane.input.entries.push_back(made("new", "Assistant", "A fresh reply at the end."));
    pane.update();
    EXPECT_EQ(pane.renders, 1);
    EXPECT_EQ(pane.text().textCursor().selectionStart(), before.selectionStart());
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("Answer number 3:"));
    EXPECT_EQ(pane.bar().value(), 300);
    EXPECT_NE(pane.find(QStringLiteral("A fresh reply")), -1);
}

TEST(TranscriptView, TheReadOnlyTextDrawsNoCaret)
{
    Pane pane(conversation(2));
    pane.text().setFocus();
    // Qt keeps the caret's width on the layout of the document shown, which
    // is the view's own.
    EXPECT_EQ(pane.text().cursorWidth(), 0);
}

TEST(TranscriptView, AGrowingReplyKeepsAFollowingViewAtTheEnd)
{
    Pane pane(conversation(20));
    ASSERT_GT(pane.bar().maximum(), 0);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    pane.input.entries.push_back(made("reply", "Assistant", "Streaming"));
    pane.update();
    for (int step = 0; step < 12; ++step) {
        pane.renders = 0;
        pane.input.entries.back().text += "\n\nAnother paragraph of the reply, long enough to wrap around the line.";
        pane.update();
        EXPECT_EQ(pane.renders, 1);
        EXPECT_EQ(pane.bar().value(), pane.bar().maximum()) << step;
    }
    EXPECT_TRUE(pane.text().pinnedToTail);
}

TEST(TranscriptView, RestylesKeepTheSelectionAndTheLinesInView)
{
    QTemporaryDir roots;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    ASSERT_TRUE(picture.save(roots.filePath(QStringLiteral("pic.png"))));
    TranscriptEntries entries = conversation(12);
    entries.insert(entries.begin() + 2, toolCall("t1", "npm test"));
    entries.insert(entries.begin() + 3, toolCall("t2", "npm run lint"));
    entries.push_back(made("pic", "Assistant", "The chart: ![chart](pic.png) as drawn."));
    const TranscriptEntries more = conversation(30);
    entries.insert(entries.end(), more.begin() + 12, more.end());
    Pane pane(entries);

    // Opening the group above the reading place keeps that line where it is.
    pane.text().asPerson([&] { pane.bar().setValue(900); });
    const auto before = pane.text().readingAnchor();
    ASSERT_TRUE(before);
    const QChar first = pane.text().document()->characterAt(before->character);
    const int opened = pane.renders;
    pane.text().toggleDisclosure(pane.text().records()[2].entry->id);
    EXPECT_EQ(pane.renders - opened, int(pane.text().records().size()) - 2);
    const auto after = pane.text().readingAnchor();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->offset, before->offset, 1);
    EXPECT_EQ(pane.text().document()->characterAt(after->character), first);
    EXPECT_GT(after->character, before->character);
    EXPECT_FALSE(pane.text().pinnedToTail);

    // A finished image load renders every entry again; the selection keeps
    // its characters.
    pane.select(QStringLiteral("Answer number 5:"));
    pane.input.imageRoots = {roots.path().toStdString()};
    pane.renders = 0;
    pane.update();
    ASSERT_TRUE(testing::waitUntil([&] { return pane.renders >= 2 * int(pane.text().records().size()); }));
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("Answer number 5:"));
}

TEST(TranscriptView, AnEqualUpdateEditsNothing)
{
    Pane pane(conversation(6));
    int edits = 0;
    QObject::connect(pane.text().document(), &QTextDocument::contentsChange, [&] { ++edits; });
    pane.renders = 0;
    pane.update();
    EXPECT_EQ(pane.renders, 0);
    EXPECT_EQ(edits, 0);
}

TEST(TranscriptView, UpdatesWaitWhileTheMouseIsDownAndTheLastOneApplies)
{
    Pane pane(conversation(4));
    QWidget *surface = pane.text().viewport();
    testing::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 40));
    pane.renders = 0;
    pane.input.entries.push_back(made("first", "Assistant", "First held reply."));
    pane.update();
    pane.input.entries.back().text = "Second held reply.";
    pane.update();
    EXPECT_EQ(pane.renders, 0);
    EXPECT_TRUE(pane.text().document()->find(QStringLiteral("held reply")).isNull());

    testing::mouseRelease(surface, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_EQ(pane.renders, 1);
    EXPECT_TRUE(pane.text().document()->find(QStringLiteral("First held")).isNull());
    EXPECT_FALSE(pane.text().document()->find(QStringLiteral("Second held reply.")).isNull());
}

TEST(TranscriptView, FindRevealsHiddenActivityAndClosingTheBarEndsTheSearch)
{
    TranscriptEntries entries{made("m0", "You", "Run the tests please."), toolCall("t1", "npm test -- basket"),
                              toolCall("t2", "npm run lint"), made("m1", "Assistant", "All tests pass.")};
    Pane pane(entries);
    const QString hidden = QStringLiteral("npm run lint");
    const bool shownBefore = !pane.text().document()->find(hidden).isNull();
    pane.viewport.expandedActivity["t2"] = false;
    pane.viewport.expandedActivity["m1"] = true;

    pane.viewport.find();
    EXPECT_TRUE(pane.viewport.searching);
    EXPECT_TRUE(pane.view->findBar().isOpen());
    // The closing is forgotten, the opening kept.
    EXPECT_FALSE(pane.viewport.expandedActivity.contains("t2"));
    EXPECT_TRUE(pane.viewport.expandedActivity.at("m1"));
    EXPECT_FALSE(pane.text().document()->find(hidden).isNull());
    EXPECT_FALSE(pane.text().document()->find(QStringLiteral("basket")).isNull());

    pane.view->findBar().field().setText(QStringLiteral("lint"));
    EXPECT_TRUE(pane.view->findBar().findNext());
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("lint"));

    // A second find keeps what the search state holds.
    pane.viewport.expandedActivity["t1"] = false;
    pane.viewport.find();
    EXPECT_TRUE(pane.viewport.expandedActivity.contains("t1"));

    pane.view->findBar().close();
    EXPECT_FALSE(pane.viewport.searching);
    EXPECT_EQ(!pane.text().document()->find(hidden).isNull(), shownBefore);
}

TEST(TranscriptView, JumpToLatestReplacesTheSelectionAndFollowsAgain)
{
    Pane pane(conversation(30));
    pane.text().asPerson([&] { pane.bar().setValue(0); });
    pane.select(QStringLiteral("Question number 0"));
    settle();
    EXPECT_FALSE(pane.text().pinnedToTail);
    EXPECT_TRUE(pane.viewport.canJumpToLatest());

    TranscriptNavigation latest(pane.viewport);
    EXPECT_FALSE(latest.isHidden());
    latest.click();
    EXPECT_TRUE(pane.text().pinnedToTail);
    EXPECT_FALSE(pane.text().textCursor().hasSelection());
    EXPECT_EQ(pane.text().textCursor().position(), pane.text().document()->characterCount() - 1);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    EXPECT_TRUE(latest.isHidden());

    pane.input.entries.push_back(made("later", "Assistant", "Later reply."));
    pane.update();
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
}

TEST(TranscriptView, AReplacedHistoryForgetsTheSelectionTheOpenGroupsAndThePlaceRead)
{
    for (const bool follows : {true, false}) {
        Pane pane(conversation(30));
        pane.viewport.followsTail = follows;
        pane.text().asPerson([&] { pane.bar().setValue(pane.bar().maximum() / 2); });
        pane.select(QStringLiteral("Question number 10"));
        pane.viewport.expandedActivity = {{"m3", true}, {"m5", false}};
        settle();
        ASSERT_FALSE(pane.text().pinnedToTail);

        pane.viewport.forgetPlace();
        EXPECT_FALSE(pane.text().textCursor().hasSelection()) << follows;
        EXPECT_TRUE(pane.viewport.expandedActivity.empty()) << follows;
        EXPECT_EQ(pane.viewport.followsTail, follows);
        if (!follows) {
            // A view read from its start goes back there.
            EXPECT_EQ(pane.bar().value(), 0);
            continue;
        }
        // The history is emptied and read back shorter; the conversation
        // shows where it now ends, not the place read before.
        pane.input.entries.clear();
        pane.update();
        pane.input.entries = conversation(20);
        pane.update();
        settle();
        EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    }
}

TEST(TranscriptView, TheTailStateIsPublishedOneTurnLater)
{
    Pane pane(conversation(30));
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    pane.text().asPerson([&] { pane.bar().setValue(0); });
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    settle();
    EXPECT_TRUE(pane.viewport.canJumpToLatest());
    // A view scrolled by the person does not snap back when the text grows.
    pane.input.entries.push_back(made("later", "Assistant", "Later reply."));
    pane.update();
    EXPECT_EQ(pane.bar().value(), 0);
}

TEST(TranscriptView, ASurfaceOutsideAWindowLeavesTheShownOne)
{
    Pane pane(conversation(2));
    EXPECT_EQ(pane.viewport.surface, pane.view.get());
    testing::ManualClock clock;
    TranscriptView hidden(pane.viewport, {}, clock);
    hidden.update(pane.input);
    EXPECT_EQ(pane.viewport.surface, pane.view.get());
    pane.view.reset();
    EXPECT_EQ(pane.viewport.surface, nullptr);
}

} // namespace
} // namespace quorl
