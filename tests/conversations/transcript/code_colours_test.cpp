#include "conversations/transcript/code_colours.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Colour = CodeColour;
using Run = ColouredText::Run;

// The coloured pieces of the text, written out so a case reads as what it
// colours.
std::vector<std::pair<std::string, Colour>> colouredPieces(const QString &text, std::string_view language)
{
    ColouredText coloured(text);
    CodeColours::apply(coloured, language);
    std::vector<std::pair<std::string, Colour>> pieces;
    for (const Run &run : coloured.runs())
        pieces.emplace_back(text.mid(run.start, run.length).toStdString(), run.colour);
    return pieces;
}

TEST(CodeColours, ColoursDiffLinesByKind)
{
    const QString diff = QStringLiteral("--- a/x\n+++ b/x\n@@ -1 +1 @@\n-old\n+new\n context");
    const std::vector<std::pair<std::string, Colour>> expected{
        {"--- a/x", Colour::secondaryLabel}, {"+++ b/x", Colour::secondaryLabel}, {"@@ -1 +1 @@", Colour::purple},
        {"-old", Colour::red},               {"+new", Colour::green},
    };
    EXPECT_EQ(colouredPieces(diff, "DIFF"), expected);
    EXPECT_EQ(colouredPieces(QStringLiteral("+a"), "patch file"),
              (std::vector<std::pair<std::string, Colour>>{{"+a", Colour::green}}));
}

TEST(CodeColours, ColoursCodeByCommentStringNumberAndKeyword)
{
    struct Case {
        QString text;
        std::string language;
        std::vector<std::pair<std::string, Colour>> pieces;
    };
    const std::vector<Case> cases{
        {QStringLiteral("# note\nx"), "py", {{"# note", Colour::secondaryLabel}}},
        {QStringLiteral("# note"), "js", {}},
        {QStringLiteral("let a = 1 // one"), "SWIFT code block", {{"let", Colour::purple}, {"1", Colour::orange},
                                                                   {"// one", Colour::secondaryLabel}}},
        {QStringLiteral("x /* open\nreturn 2"), "swift", {{"/* open\nreturn 2", Colour::secondaryLabel}}},
        {QStringLiteral("s = \"a \\\" // b\" if"), "js", {{"\"a \\\" // b\"", Colour::green}, {"if", Colour::purple}}},
        {QStringLiteral("'it\\'s' `t` \"open"), "ts", {{"'it\\'s'", Colour::green}, {"`t`", Colour::green},
                                                          {"\"open", Colour::green}}},
        {QStringLiteral("3.14 x1 42"), "python", {{"3.14", Colour::orange}, {"42", Colour::orange}}},
        {QStringLiteral("None none"), "py", {{"None", Colour::purple}}},
        {QStringLiteral("return 1"), "rust", {}},
        {QStringLiteral("return 1"), "", {}},
        {QStringLiteral("SELECT 1 -- x"), "sql", {{"1", Colour::orange}}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(colouredPieces(test.text, test.language), test.pieces) << test.text.toStdString();
}

TEST(CodeColours, LeavesVeryLongTextsPlain)
{
    const QString fits = QStringLiteral("1") + QString(199'998, QLatin1Char(' '));
    const QString tooLong = fits + QLatin1Char(' ');
    EXPECT_EQ(colouredPieces(fits, "js").size(), 1u);
    EXPECT_TRUE(colouredPieces(tooLong, "js").empty());
    EXPECT_TRUE(colouredPieces(QStringLiteral("+") + QString(199'999, QLatin1Char('x')), "diff").empty());
}

} // namespace
} // namespace quorl
