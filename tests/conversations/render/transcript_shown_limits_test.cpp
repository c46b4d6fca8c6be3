#include "conversations/transcript/transcript_code.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_shown_limits.h"
#include "rendered_text.h"

#include <QLocale>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>

namespace quorl::testing {
namespace {

const TranscriptShownLimits limits = TranscriptShownLimits::shown();

// A table of `rows` rows, the header among them, and `columns` columns;
// each cell names its place.
std::string table(int rows, int columns)
{
    std::string text = "|";
    for (int column = 0; column < columns; ++column)
        text += " h" + std::to_string(column) + " |";
    text += "\n|";
    for (int column = 0; column < columns; ++column)
        text += "---|";
    text += "\n";
    for (int row = 1; row < rows; ++row) {
        text += "|";
        for (int column = 0; column < columns; ++column)
            text += " r" + std::to_string(row) + "c" + std::to_string(column) + " |";
        text += "\n";
    }
    return text + "\nAfter the table.\n";
}

std::string paragraphs(int count)
{
    std::string text;
    for (int index = 1; index <= count; ++index)
        text += "p" + std::to_string(index) + "\n\n";
    return text;
}

std::string codeLines(int count)
{
    std::string text = "```\n";
    for (int index = 1; index <= count; ++index)
        text += "l" + std::to_string(index) + "\n";
    return text + "```\n\nAfter the code.\n";
}

// The entry as the view renders it, or as a copy does.
void renderReply(QTextDocument &document, const std::string &markdown, bool whole = false)
{
    TranscriptRenderer renderer(QStringLiteral("Claude"), {}, false);
    if (whole)
        renderer.keepWholeText();
    renderer.render(document, TranscriptEntry::message("a", "Assistant", markdown), true);
}

QTextTable *onlyTable(const QTextDocument &document)
{
    QTextTable *found = nullptr;
    int count = 0;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            found = table;
            ++count;
        }
    EXPECT_EQ(count, 1);
    return found;
}

TEST(TranscriptShownLimits, ATableIsCutPastItsRowsOrColumnsAndTheSentenceFollowsIt)
{
    const QString columnsCut = QStringLiteral("Only the first %1 columns of this table are shown.")
                                   .arg(QLocale(QLocale::English).toString(limits.tableColumns));
    struct Case {
        const char *name;
        int rows;
        int columns;
        int shownRows;
        int shownColumns;
    };
    // A table's cells are bounded: the wider it is, the fewer its rows.
    const int narrowRows = limits.tableRows(3);
    const int wideRows = limits.tableRows(limits.tableColumns);
    ASSERT_LT(wideRows, narrowRows);
    const Case cases[] = {
        {"rows at the limit", narrowRows, 3, narrowRows, 3},
        {"one row past it", narrowRows + 1, 3, narrowRows, 3},
        {"columns at the limit", 4, limits.tableColumns, 4, limits.tableColumns},
        {"one column past it", 4, limits.tableColumns + 1, 4, limits.tableColumns},
        {"rows at the limit of the widest", wideRows, limits.tableColumns, wideRows, limits.tableColumns},
        {"both past", wideRows + 1, limits.tableColumns + 1, wideRows, limits.tableColumns},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        renderReply(document, table(c.rows, c.columns));
        QTextTable *shown = onlyTable(document);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->rows(), c.shownRows);
        EXPECT_EQ(shown->columns(), c.shownColumns);
        const QString last = QStringLiteral("r%1c%2").arg(c.shownRows - 1).arg(c.shownColumns - 1);
        EXPECT_EQ(shown->cellAt(c.shownRows - 1, c.shownColumns - 1).firstCursorPosition().block().text(), last);
        // The sentences stand in the paragraph under the table, before the
        // text after it, which is still written.
        const QString text = RenderedText(document).text();
        const QString rowsCut = QStringLiteral("Only the first %1 rows of this table are shown.")
                                    .arg(QLocale(QLocale::English).toString(c.shownRows));
        const QString notes = (c.columns > c.shownColumns ? columnsCut + QLatin1Char('\n') : QString())
                              + (c.rows > c.shownRows ? rowsCut + QLatin1Char('\n') : QString());
        const qsizetype after = text.indexOf(QStringLiteral("After the table."));
        ASSERT_GE(after, 0);
        EXPECT_TRUE(text.left(after).endsWith(notes + QLatin1Char('\n'))) << text.left(after).right(200).toStdString();
        EXPECT_EQ(text.count(QStringLiteral(" of this table are shown.")), notes.count(QLatin1Char('\n')));
    }
}

TEST(TranscriptShownLimits, ATextIsCutPastItsBlocksWithTheSentenceWhereItStops)
{
    const QString cut = QStringLiteral("Only the first %1 blocks of this text are shown.")
                            .arg(QLocale(QLocale::English).toString(limits.blocks));
    const std::string last = "p" + std::to_string(limits.blocks);
    const std::string next = "p" + std::to_string(limits.blocks + 1);
    std::string items;
    for (int index = 1; index <= limits.blocks + 1; ++index)
        items += "- p" + std::to_string(index) + "\n";
    struct Case {
        const char *name;
        std::string markdown;
        bool cut;
    };
    const Case cases[] = {
        {"paragraphs at the limit", paragraphs(limits.blocks), false},
        {"one paragraph past it", paragraphs(limits.blocks + 1), true},
        // The list is a block, and each of its items one more.
        {"list items past it", items, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        renderReply(document, c.markdown);
        const QString text = RenderedText(document).text();
        EXPECT_EQ(text.contains(cut), c.cut);
        EXPECT_EQ(text.count(QStringLiteral(" are shown.")), c.cut ? 1 : 0);
        EXPECT_EQ(text.contains(QString::fromStdString(next) + QLatin1Char('\n')), false);
        if (c.cut) {
            // The list itself took one block of the limit.
            const std::string shown = c.markdown == items ? "p" + std::to_string(limits.blocks - 1) : last;
            EXPECT_TRUE(text.contains(QString::fromStdString(shown) + QLatin1Char('\n') + cut + QLatin1Char('\n')))
                << text.right(200).toStdString();
        } else {
            EXPECT_TRUE(text.contains(QString::fromStdString(last) + QLatin1Char('\n')));
        }
    }
}

TEST(TranscriptShownLimits, ACodeBlockIsCutPastItsLinesAndItsCodeStaysWhole)
{
    const QString cut = QStringLiteral("Only the first %1 lines of this code are shown.")
                            .arg(QLocale(QLocale::English).toString(limits.codeLines));
    for (const int lines : {limits.codeLines, limits.codeLines + 1}) {
        SCOPED_TRACE(lines);
        QTextDocument document;
        const std::string markdown = codeLines(lines);
        renderReply(document, markdown);
        const RenderedText rendered(document);
        const QString code = rendered.marked(TranscriptMark::code);
        const QString last = QStringLiteral("l%1\n").arg(limits.codeLines);
        if (lines > limits.codeLines)
            EXPECT_TRUE(code.endsWith(last + cut + QLatin1Char('\n'))) << code.right(200).toStdString();
        else
            EXPECT_TRUE(code.endsWith(last)) << code.right(200).toStdString();
        EXPECT_FALSE(code.contains(QStringLiteral("l%1\n").arg(limits.codeLines + 1)));
        EXPECT_TRUE(rendered.contains(QStringLiteral("After the code.")));
        // The code's Copy and Run take all of it.
        const auto source = transcriptCode(rendered.run(QStringLiteral("l1")).format);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->source(), markdown.substr(4, markdown.find("```", 4) - 5));
    }
}

TEST(TranscriptShownLimits, BelowEveryLimitOrInACopyTheTextIsWrittenWhole)
{
    // At every limit at once: what the view shows is what a copy, which
    // cuts nothing, writes.
    const std::string atLimits = table(limits.tableRows(3), 3)
                                 + table(limits.tableRows(limits.tableColumns), limits.tableColumns)
                                 + codeLines(limits.codeLines) + paragraphs(limits.blocks - 10)
                                 + "> quoted\n\n- item\n";
    QTextDocument shown;
    renderReply(shown, atLimits);
    QTextDocument whole;
    renderReply(whole, atLimits, true);
    EXPECT_FALSE(shown.toPlainText().contains(QStringLiteral(" are shown.")));
    EXPECT_EQ(shown.toHtml(), whole.toHtml());

    // Past every one, a copy still holds all of it.
    const int wideRows = limits.tableRows(limits.tableColumns);
    const std::string past = table(wideRows + 1, limits.tableColumns + 1) + codeLines(limits.codeLines + 1)
                             + paragraphs(limits.blocks + 1);
    QTextDocument copy;
    renderReply(copy, past, true);
    const QString text = RenderedText(copy).text();
    EXPECT_FALSE(text.contains(QStringLiteral(" are shown.")));
    EXPECT_TRUE(text.contains(QStringLiteral("r%1c%2\n").arg(wideRows).arg(limits.tableColumns)));
    EXPECT_TRUE(text.contains(QStringLiteral("l%1\n").arg(limits.codeLines + 1)));
    EXPECT_TRUE(text.contains(QStringLiteral("p%1\n").arg(limits.blocks + 1)));
}

} // namespace
} // namespace quorl::testing
