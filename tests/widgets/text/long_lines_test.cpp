#include "widgets/text/long_lines.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A run of letters and digits with no break opportunity, as in a minified
// file or a base64 blob.
QString spaceless(qsizetype length)
{
    QString text(length, QChar());
    for (qsizetype index = 0; index < length; ++index)
        text[index] = QLatin1Char("a0b1c2d3e4"[index % 10]);
    return text;
}

// An editor given a text through the helper keeps every character and wraps
// anywhere exactly when a line between line feeds is past the bound; the
// next text decides again.
TEST(LongLinesTest, AnEditorWrapsAnywhereOnlyWhileItsTextHoldsALineTooLongToWrapAtWords)
{
    const qsizetype bound = longestWordWrappedLine;
    struct Case {
        const char *name;
        QString text;
        QTextOption::WrapMode mode;
    };
    const Case cases[] = {
        {"one line past the bound", spaceless(bound + 1), QTextOption::WrapAnywhere},
        {"a long last line after short ones", QStringLiteral("short\nlines\n") + spaceless(300'000),
         QTextOption::WrapAnywhere},
        {"a long first line with a line feed after it", spaceless(bound + 1) + QStringLiteral("\n"),
         QTextOption::WrapAnywhere},
        {"lines of exactly the bound", spaceless(bound) + QStringLiteral("\n") + spaceless(bound),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"ordinary prose", QStringLiteral("Boats in the bay.\nThe tide is out."),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"nothing", QString(), QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    QPlainTextEdit editor;
    editor.resize(400, 300);
    for (const Case &each : cases) {
        EXPECT_EQ(wrapModeSuiting(each.text), each.mode) << each.name;
        setPlainTextWrappingToSuit(editor, each.text);
        EXPECT_EQ(editor.wordWrapMode(), each.mode) << each.name;
        EXPECT_EQ(editor.toPlainText(), each.text) << each.name;
    }
}

} // namespace
} // namespace quorl
