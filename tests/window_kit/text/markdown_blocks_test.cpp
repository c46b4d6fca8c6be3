#include "window_kit/text/markdown_blocks.h"

#include <gtest/gtest.h>

namespace quorl {

void PrintTo(const MarkdownBlock &block, std::ostream *out)
{
    *out << "{kind " << block.kind.index() << ", \"" << block.text.toStdString() << "\", level " << block.level;
    if (const auto *item = std::get_if<MarkdownBlock::Item>(&block.kind))
        *out << ", marker \"" << item->marker.toStdString() << "\"";
    if (const auto *table = std::get_if<MarkdownBlock::Table>(&block.kind)) {
        *out << ", header " << (table->header ? table->header->join(u'|').toStdString() : "none") << ", rows";
        for (const QStringList &row : table->rows)
            *out << " [" << row.join(u'|').toStdString() << "]";
    }
    *out << "}";
}

namespace {

using Blocks = std::vector<MarkdownBlock>;

using CellTexts = std::vector<const char *>;

QStringList cells(const CellTexts &row)
{
    QStringList result;
    for (const char *cell : row)
        result.push_back(QString::fromUtf8(cell));
    return result;
}
MarkdownBlock item(const char *marker, const char *text, int level = 0)
{
    return {MarkdownBlock::Item{QString::fromUtf8(marker)}, QString::fromUtf8(text), level};
}
MarkdownBlock paragraph(const char *text, int level = 0)
{
    return {MarkdownBlock::Paragraph{}, QString::fromUtf8(text), level};
}
MarkdownBlock heading(const char *text)
{
    return {MarkdownBlock::Heading{}, QString::fromUtf8(text), 0};
}
MarkdownBlock table(std::optional<CellTexts> header, std::vector<CellTexts> rows)
{
    MarkdownBlock::Table table;
    if (header)
        table.header = cells(*header);
    for (const CellTexts &row : rows)
        table.rows.push_back(cells(row));
    return {table, QString(), 0};
}
std::vector<MarkdownBlock> parse(const char *text)
{
    return MarkdownBlocks::parse(QString::fromUtf8(text));
}

TEST(MarkdownBlocksTest, ReadsTheWorkedExample)
{
    const char *text = ("## Plan\n"
                                        "- first\n"
                                        "  1. sub\n"
                                        "     goes on\n"
                                        "\n"
                                        "  note\n"
                                        "- back\n"
                                        "Body text\n"
                                        "| A | B |\n"
                                        "|---|:-:|\n"
                                        "| 1 | 2 |");
    EXPECT_EQ(parse(text), (Blocks{heading("Plan"), item("•", "first"), item("1.", "sub goes on", 1),
                                                   paragraph("note", 1), item("•", "back Body text"),
                                                   table(CellTexts{"A", "B"}, {{"1", "2"}})}));
}

TEST(MarkdownBlocksTest, ReadsEachKindOfLine)
{
    struct Case {
        const char *name;
        const char *text;
        Blocks blocks;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"blank lines only", "\n  \n\t\n", {}},
        {"bullet markers", "* a\n+ b\n- c\n• d", {item("•", "a"), item("•", "b"), item("•", "c"), item("•", "d")}},
        {"number with parenthesis", "12) twelve", {item("12)", "twelve")}},
        {"hyphen without a space", "-word", {paragraph("-word")}},
        {"decimal number", "1.5 litres", {paragraph("1.5 litres")}},
        {"hyphen alone", "- ", {paragraph("-")}},
        {"bold first word", "**Bold** start of a line", {paragraph("**Bold** start of a line")}},
        {"seven number signs", "####### deep", {paragraph("####### deep")}},
        {"number sign without a space", "#tag", {paragraph("#tag")}},
        {"indented heading keeps closing signs", "   ## Title ##", {heading("Title ##")}},
        {"continuation joins with one space", "first\n        second", {paragraph("first second")}},
        {"line after a heading", "# H\nbody", {heading("H"), paragraph("body")}},
        {"line after a table row", "| a |\nbody", {table(std::nullopt, {{"a"}}), paragraph("body")}},
        {"blank line keeps the nesting", "- a\n  - b\n\n  - c",
         {item("•", "a"), item("•", "b", 1), item("•", "c", 1)}},
        {"tab is four columns", "- a\n\t- tab\n- b\n  - two", {item("•", "a"), item("•", "tab", 1), item("•", "b"),
                                                             item("•", "two", 1)}},
        {"stack 0 4 then indent 2", "- a\n    - b\n  - c\n  - d",
         {item("•", "a"), item("•", "b", 1), item("•", "c", 1), item("•", "d", 1)}},
        {"separator row first", "|---|---|", {}},
        {"separator after two rows is dropped", "| a |\n| b |\n|---|", {table(std::nullopt, {{"a"}, {"b"}})}},
        {"single hyphen cells separate", "| h |\n| - |\n| x |", {table(CellTexts{"h"}, {{"x"}})}},
        {"lone bar", "|", {}},
        {"row without closing bar", "| a | b", {table(std::nullopt, {{"a", "b"}})}},
        {"empty last cell", "| a |   |", {table(std::nullopt, {{"a", ""}})}},
        {"two tables across a blank line", "| a |\n\n| b |", {table(std::nullopt, {{"a"}, {"b"}})}},
        {"CR LF leaves an empty line between", "one\r\ntwo\r\nthree",
         {paragraph("one"), paragraph("two"), paragraph("three")}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(parse(test.text), test.blocks) << test.name;
}

TEST(MarkdownBlocksTest, AnIndentBetweenTwoLevelsReplacesTheDeeper)
{
    // [0, 4] then indent 2: the item at 2 sits at level 1, and an item at 4
    // after it nests one deeper again.
    EXPECT_EQ(parse("- a\n    - b\n  - c\n    - d"),
              (Blocks{item("•", "a"), item("•", "b", 1), item("•", "c", 1), item("•", "d", 2)}));
}

} // namespace
} // namespace quorl
