#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/transcript/transcript_clipboard.h"
#include "core/quorl_error.h"
#include "platform/theme/colour_scheme.h"
#include "platform/theme/quorl_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The paragraph of a pasted document that holds a text, or an invalid one.
QTextBlock paragraphWith(const QTextDocument &pasted, const QString &text)
{
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "No paragraph holds " << text.toStdString();
    return {};
}

TEST(TranscriptClipboard, FormattedCopyPutsHtmlBesideTheMarkdown)
{
    const TranscriptEntry reply =
        TranscriptEntry::message("m1", "You", "The **plan**:\n\n```swift\nlet total = 1\n```\n\nThen ship it.\n");
    TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard());
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QString::fromStdString(reply.text));
    ASSERT_TRUE(copied->hasHtml());
    QTextDocument pasted;
    pasted.setHtml(copied->html());
    EXPECT_TRUE(pasted.toPlainText().contains(QStringLiteral("plan")));
    // The header and the message's box stay behind, and so do the indents
    // and margins the box gave the paragraphs.
    EXPECT_FALSE(pasted.toPlainText().contains(QStringLiteral("Assistant")));
    EXPECT_FALSE(pasted.toPlainText().contains(QStringLiteral("You")));
    // The paragraph after the code keeps the room above it: the message's
    // box took back only what it had added.
    EXPECT_GT(paragraphWith(pasted, QStringLiteral("ship")).blockFormat().topMargin(), 0);
    EXPECT_EQ(paragraphWith(pasted, QStringLiteral("plan")).blockFormat().leftMargin(), 0);
    EXPECT_EQ(paragraphWith(pasted, QStringLiteral("ship")).blockFormat().leftMargin(), 0);

    // The code keeps its own box: one frame with the code's colours around
    // its lines, whose indents hold the box's padding.
    const QTextBlock code = paragraphWith(pasted, QStringLiteral("let total = 1"));
    ASSERT_EQ(pasted.rootFrame()->childFrames().size(), 1);
    const QTextFrame *frame = pasted.rootFrame()->childFrames().front();
    EXPECT_EQ(QTextCursor(code).currentFrame(), frame);
    EXPECT_NE(QTextCursor(paragraphWith(pasted, QStringLiteral("ship"))).currentFrame(), frame);
    const QTextFrameFormat box = frame->frameFormat();
    EXPECT_EQ(box.background().color(), QuorlTheme::code.in(ColourScheme::light));
    EXPECT_GT(box.border(), 0);
    EXPECT_EQ(box.leftMargin(), 0);
    EXPECT_EQ(code.blockFormat().leftMargin(), 12);

    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_THROW(TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard(),
                                                    [](const QTextDocumentFragment &) -> QString {
                                                        throw QuorlError("The message could not be converted.");
                                                    }),
                 QuorlError);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(TranscriptClipboard, FormattedCopyKeepsACodeBlockThatOpensTheMessage)
{
    const TranscriptEntry reply = TranscriptEntry::message("m1", "Assistant", "```bash\nmake test\n```\n");
    TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard());
    QTextDocument pasted;
    pasted.setHtml(QApplication::clipboard()->mimeData()->html());
    ASSERT_EQ(pasted.rootFrame()->childFrames().size(), 1);
    const QTextFrame *frame = pasted.rootFrame()->childFrames().front();
    EXPECT_EQ(QTextCursor(paragraphWith(pasted, QStringLiteral("BASH"))).currentFrame(), frame);
    EXPECT_EQ(QTextCursor(paragraphWith(pasted, QStringLiteral("make test"))).currentFrame(), frame);
    // The box's top padding stays above its first line.
    EXPECT_GE(paragraphWith(pasted, QStringLiteral("BASH")).blockFormat().topMargin(), 12);
}

} // namespace
} // namespace quorl
