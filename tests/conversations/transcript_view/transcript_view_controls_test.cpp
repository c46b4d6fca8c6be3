#include "transcript_pane.h"

#include "conversations/transcript/transcript_text_blocks.h"
#include "conversations/views/transcript/transcript_action_button.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "core/quorl_error.h"
#include "support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include <chrono>

namespace quorl {
namespace {

using namespace transcript_test;
using namespace std::chrono_literals;

TEST(TranscriptView, ControlsOfMessagesAndCodeBlocks)
{
    TranscriptEntry reply = made("m1", "Assistant", "Two blocks:\n\n```bash\nnpm test\n```\n\n```swift\nlet a = 1\n```\n");
    reply.checkpoint = TranscriptCheckpoint{"m1", std::nullopt, TranscriptCheckpoint::Unit::message};
    TranscriptEntries entries{made("p1", "You", "Please check."), reply, made("i1", "Interrupted", ""),
                              toolCall("t1", "ls")};
    Pane pane(entries);
    pane.viewport.expandedActivity["t1"] = true;
    pane.update();

    std::map<std::string, bool> expected{{"p1:markdown", true}, {"p1:formatted", true}, {"m1:markdown", true},
                                         {"m1:formatted", true}};
    std::vector<std::string> keys;
    for (const auto &[key, control] : pane.text().buttons())
        keys.push_back(key);
    // Without a runCode action and a historyAction there is no Run nor history.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.ends_with(":run"); }), 0);
    EXPECT_EQ(button(pane, "m1:history"), nullptr);
    for (const auto &[key, present] : expected)
        EXPECT_NE(button(pane, key), nullptr) << key;
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.starts_with("i1"); }), 0);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.starts_with("t1:") && !key.starts_with("t1:code"); }), 0);
    const auto codeKeys = std::count_if(keys.begin(), keys.end(),
                                        [](const std::string &key) { return key.starts_with("m1:code:"); });
    EXPECT_EQ(codeKeys, 2);

    std::vector<std::string> ran;
    pane.input.runCode = [&](const std::string &command) { ran.push_back(command); };
    pane.input.historyAction = [](const TranscriptEntry &, ConversationHistoryAction) {};
    pane.update();
    std::vector<std::string> runs;
    for (const auto &[key, control] : pane.text().buttons())
        if (key.ends_with(":run"))
            runs.push_back(key);
    ASSERT_EQ(runs.size(), 1u);
    TranscriptActionButton *run = button(pane, runs.front());
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_EQ(run->size(), QSize(56, 22));
    EXPECT_DOUBLE_EQ(run->opacity(), 1);
    run->click();
    EXPECT_EQ(ran, std::vector<std::string>{"npm test"});
    // Every control, Run and history among them, acts on the shown entry
    // itself: each one keeping a copy held a 50 MB reply once more for
    // every button it showed.
    const std::vector<TranscriptTextView::Record> &records = pane.text().records();
    for (const auto &[key, control] : pane.text().buttons()) {
        const auto shown = std::find_if(records.begin(), records.end(), [&](const TranscriptTextView::Record &record) {
            return record.entry->id == control->entry->id;
        });
        ASSERT_NE(shown, records.end()) << key;
        EXPECT_EQ(control->entry, shown->entry) << key;
    }

    // The column: left of the person's bubble, right of the agent's card,
    // three buttons 26 apart with history.
    const QRectF personBox = *pane.text().entryBox(pane.text().records()[0]);
    const QRectF replyBox = *pane.text().entryBox(pane.text().records()[1]);
    const int scroll = pane.bar().value();
    EXPECT_EQ(button(pane, "p1:markdown")->x(), int(personBox.left() - 34));
    EXPECT_EQ(button(pane, "m1:markdown")->x(), int(replyBox.right() + 6));
    EXPECT_EQ(button(pane, "m1:history")->y() - button(pane, "m1:markdown")->y(), 52);
    EXPECT_EQ(button(pane, "m1:formatted")->y() - button(pane, "m1:markdown")->y(), 26);
    EXPECT_GE(button(pane, "m1:markdown")->y() + scroll, int(replyBox.top()));

    // Hover shows one message's column; leaving hides it, not a focused one.
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 0);
    testing::mouseMove(pane.text().viewport(), pane.pointOf(pane.find(QStringLiteral("Two blocks"))));
    EXPECT_EQ(pane.text().hoveredEntry(), std::optional<std::string>("m1"));
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 1);
    EXPECT_DOUBLE_EQ(button(pane, "p1:markdown")->opacity(), 0);
    button(pane, "p1:formatted")->setFocus();
    pane.text().setHoveredEntry(std::nullopt);
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 0);
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 1);
    pane.text().setFocus();
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 1);
    settle();
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 0);

    std::unique_ptr<QMenu> history(pane.text().historyMenu(pane.text().records()[1].entry, nullptr));
    EXPECT_EQ(titles(*history), (QStringList{QStringLiteral("Fork through here…"), QStringLiteral("Roll back before here…")}));
    EXPECT_FALSE(history->actions().first()->isEnabled());
}

TEST(TranscriptView, BlockRectsGiveTheMessagesBoxOrTheCodeBlockInsideIt)
{
    Pane pane({made("m1", "Assistant", "The fix:\n\n```bash\nnpm test\n```\n"), made("p2", "You", "Thanks.")});
    const TranscriptTextView &text = pane.text();
    const int code = pane.find(QStringLiteral("npm test"));
    const std::optional<QRectF> outer = text.blockRect(code, true);
    const std::optional<QRectF> inner = text.blockRect(code, false);
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(*outer, *text.entryBox(text.records()[0]));
    EXPECT_TRUE(outer->contains(*inner));
    EXPECT_LT(inner->width(), outer->width());
    // Outside the code both forms give the message's box.
    EXPECT_EQ(text.blockRect(pane.find(QStringLiteral("The fix")), false), outer);
    // None at the end of the text, nor in the room below a message.
    EXPECT_FALSE(text.blockRect(text.document()->characterCount() - 1, true));
    // The paragraph of room below the first message, whose line feed the
    // next message's text starts with.
    const int below = text.records()[1].location;
    EXPECT_TRUE(boxesOf(text.document()->findBlock(below)).empty());
    EXPECT_FALSE(text.blockRect(below, true));
}

TEST(TranscriptView, CopiedShowsForOneAndAHalfSecondsOfTheClock)
{
    Pane pane({made("m1", "Assistant", "Copy **me** please.")});
    TranscriptActionButton *markdown = button(pane, "m1:markdown");
    ASSERT_NE(markdown, nullptr);
    markdown->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copy **me** please."));
    EXPECT_EQ(markdown->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(markdown->accessibleDescription(), QStringLiteral("Copied"));
    EXPECT_DOUBLE_EQ(markdown->opacity(), 1);
    pane.clock.advance(1400ms);
    EXPECT_EQ(markdown->symbol(), QStringLiteral("checkmark"));
    pane.clock.advance(100ms);
    EXPECT_EQ(markdown->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_TRUE(markdown->accessibleDescription().isEmpty());

    // A failed formatted copy beeps, leaves the clipboard and shows nothing.
    pane.text().formattedConversion = [](const QTextDocumentFragment &) -> QString {
        throw QuorlError("The message could not be converted to formatted text.");
    };
    QApplication::clipboard()->setText(QStringLiteral("before"));
    TranscriptActionButton *formatted = button(pane, "m1:formatted");
    formatted->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(formatted->symbol(), QStringLiteral("text.badge.checkmark"));
}

} // namespace
} // namespace quorl
