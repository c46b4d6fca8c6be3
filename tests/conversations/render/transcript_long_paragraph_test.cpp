#include "conversations/transcript/transcript_code.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_text_writer.h"
#include "rendered_text.h"
#include "support/long_paragraph.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

constexpr qsizetype longest = TranscriptTextWriter::longestShownParagraph;

// The rendered paragraph that holds `part`, as Qt keeps it.
QTextBlock blockWith(const QTextDocument &document, const QString &part)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(part))
            return block;
    ADD_FAILURE() << "No paragraph holds " << part.toStdString();
    return {};
}

const QString note = QString::fromLatin1(TranscriptTextWriter::cutNote);

TEST(TranscriptLongParagraph, AParagraphPastTheLimitIsCutWithTheNoteAndTheRestOfTheTextStays)
{
    struct Case {
        const char *name;
        std::string markdown;
        // The start of the long paragraph, and a paragraph after it that
        // must stay whole.
        QString opening;
        QString after;
    };
    const Case cases[] = {
        {"two megabytes of prose", "Before it.\n\n" + wordsParagraph(390'000) + "\n\nThe paragraph after.\n",
         QStringLiteral("word word"), QStringLiteral("The paragraph after.")},
        {"a minified line in code",
         "```json\n[" + std::string(300'000, '1') + "]\n{\"second\": 2}\n```\n\nAfter the code.\n",
         QStringLiteral("[111"), QStringLiteral("{\"second\": 2}")},
        {"a link across the limit",
         "[" + wordsParagraph(20'000) + "](https://example.com/long) and " + wordsParagraph(20'000) + "\n",
         QStringLiteral("word word"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool documentMode : {true, false}) {
            SCOPED_TRACE(documentMode ? "document" : "entry");
            QTextDocument document;
            const TranscriptRenderer renderer(QStringLiteral("Claude"), {}, documentMode);
            if (documentMode)
                renderer.renderDocument(document, c.markdown);
            else
                renderer.render(document, TranscriptEntry::message("a", "Assistant", c.markdown), true);
            const QTextBlock cut = blockWith(document, c.opening);
            const QString expected = QString(QChar::LineSeparator) + note;
            ASSERT_TRUE(cut.text().endsWith(expected)) << cut.text().right(200).toStdString();
            EXPECT_EQ(cut.text().size(), longest + expected.size());
            // The note reads as text, never as the link it follows.
            QTextCursor end(cut);
            end.movePosition(QTextCursor::EndOfBlock);
            EXPECT_FALSE(end.charFormat().isAnchor());
            if (!c.after.isEmpty())
                EXPECT_EQ(blockWith(document, c.after).text(), c.after);
        }
    }
}

TEST(TranscriptLongParagraph, ParagraphsUpToTheLimitStayWhole)
{
    // A paragraph of many inline pieces counts them all together; each
    // piece shows as 23 characters.
    std::string pieces;
    for (int index = 0; index < 2'000; ++index)
        pieces += "some *emphasis* and `code` ";
    struct Case {
        std::string markdown;
        qsizetype shown;
    };
    const Case cases[] = {
        {wordsParagraph(6'000), 6'000 * 5 - 1},
        {std::string(longest, 'x'), longest},
        {pieces, 2'000 * 23 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown.size());
        QTextDocument document;
        TranscriptRenderer(QStringLiteral("Claude"), {}, true).renderDocument(document, c.markdown);
        EXPECT_FALSE(document.toPlainText().contains(note));
        EXPECT_EQ(blockWith(document, QString::fromStdString(c.markdown.substr(0, 3))).text().size(), c.shown);
    }
}

TEST(TranscriptLongParagraph, TheCutNeverSplitsACharacterAndTheCodeKeepsItsWholeSource)
{
    // U+1F600 is two UTF-16 units: after one plain character, a pair
    // straddles the limit.
    std::string smiles = "a";
    for (qsizetype units = 1; units < longest + 10; units += 2)
        smiles += "\xF0\x9F\x98\x80";
    QTextDocument document;
    TranscriptRenderer(QStringLiteral("Claude"), {}, true).renderDocument(document, "```\n" + smiles + "\n```\n");
    const QTextBlock cut = blockWith(document, note);
    const QString kept = cut.text().chopped(note.size() + 1);
    EXPECT_EQ(kept.size(), longest - 1);
    EXPECT_FALSE(kept.back().isHighSurrogate());
    // Copying the code copies all of it, not what is shown.
    QTextCursor inside(cut);
    inside.movePosition(QTextCursor::NextCharacter);
    const auto code = transcriptCode(inside.charFormat());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->source(), smiles);
}

TEST(TranscriptLongParagraph, ARendererKeepingWholeParagraphsCutsNothing)
{
    TranscriptRenderer renderer(QStringLiteral("Claude"), {}, true);
    renderer.keepWholeText();
    QTextDocument document;
    renderer.renderDocument(document, wordsParagraph(30'000));
    EXPECT_FALSE(document.toPlainText().contains(note));
    EXPECT_EQ(blockWith(document, QStringLiteral("word")).text().size(), 30'000 * 5 - 1);
}

} // namespace
} // namespace quorl::testing
