#include "conversations/transcript/transcript_text_writer.h"
#include "conversations/views/transcript/transcript_clipboard.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "support/long_paragraph.h"
#include "transcript_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace transcript_test;
using namespace Qt::StringLiterals;
using testing::wordsParagraph;

// An agent's reply of one paragraph of two megabytes, a minified output or
// a log line, between two ordinary entries.
TranscriptEntries withAHugeReply()
{
    return {made("q", "You", "What does the log say?"),
            made("huge", "Assistant", "It says:\n\n" + wordsParagraph(390'000) + "\n\nThat is all of it."),
            made("next", "Assistant", "The next reply stays as it was.")};
}

TEST(TranscriptViewLongText, AHugeParagraphShowsCutWithTheNoteAndEveryOtherTextWhole)
{
    for (const bool documentMode : {false, true}) {
        SCOPED_TRACE(documentMode ? "document" : "conversation");
        Pane pane(withAHugeReply(), {}, documentMode);
        const QString shown = pane.text().document()->toPlainText();
        const QString note = QString::fromLatin1(TranscriptTextWriter::cutNote);
        EXPECT_EQ(shown.count(note), 1);
        EXPECT_LT(shown.size(), 2 * TranscriptTextWriter::longestShownParagraph);
        for (const char *whole : {"What does the log say?", "It says:", "That is all of it.",
                                  "The next reply stays as it was."})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(whole))) << whole;
        EXPECT_EQ(pane.text().records().size(), 3u);
    }
}

// Qt wraps a line without a break opportunity, such as base64, by searching
// all the rest of it for a break, so it costs far more than words of its
// length.
TEST(TranscriptViewLongText, ASpacelessLineOfMegabytesShowsCutInProseAndInCode)
{
    std::string line;
    while (line.size() < 2'000'000)
        line += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0123456789";
    const struct {
        const char *name;
        std::string reply;
    } cases[] = {
        {"prose", "It says:\n\n" + line + "\n\nThat is all of it."},
        {"code block", "It says:\n\n```text\n" + line + "\n```\n\nThat is all of it."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Pane pane({made("q", "You", "What does the file hold?"), made("huge", "Assistant", row.reply)});
        pane.view->resize(600, 500);
        settle();
        const QString shown = pane.text().document()->toPlainText();
        EXPECT_EQ(shown.count(QString::fromLatin1(TranscriptTextWriter::cutNote)), 1);
        EXPECT_LT(shown.size(), 2 * TranscriptTextWriter::longestShownParagraph);
        EXPECT_TRUE(shown.contains(QString::fromStdString(line.substr(0, 40'000))));
        EXPECT_TRUE(shown.contains(u"That is all of it."_s));
        EXPECT_GT(pane.text().document()->size().height(), 0);
    }
}

TEST(TranscriptViewLongText, ALongParagraphOfTensOfKilobytesShowsWhole)
{
    const std::string reply = wordsParagraph(8'000);
    Pane pane({made("long", "Assistant", reply)});
    const QString shown = pane.text().document()->toPlainText();
    EXPECT_FALSE(shown.contains(QString::fromLatin1(TranscriptTextWriter::cutNote)));
    EXPECT_TRUE(shown.contains(QString::fromStdString(reply.substr(0, reply.size() - 1))));
}

TEST(TranscriptViewLongText, CopyingTheEntryKeepsTheWholeParagraph)
{
    const TranscriptEntry huge = withAHugeReply()[1];
    TranscriptClipboard::copyFormatted(huge, *QApplication::clipboard());
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QString::fromStdString(huge.text));
    QTextDocument pasted;
    pasted.setHtml(copied->html());
    const QString text = pasted.toPlainText();
    EXPECT_FALSE(text.contains(QString::fromLatin1(TranscriptTextWriter::cutNote)));
    EXPECT_EQ(text.count(QStringLiteral("word")), 390'000);
    EXPECT_TRUE(text.contains(QStringLiteral("That is all of it.")));
}

} // namespace
} // namespace quorl
