#include "widgets/text/measured_part.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// What a row or header measures of a text: all of a text up to its lines'
// worth of characters, else its start and an ellipsis, never half of a
// character made of two.
TEST(MeasuredPartTest, KeepsALinesWorthOfCharactersAndCutsTheRestWithAnEllipsis)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x96\xA8");
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char *name;
        QString text;
        int lines;
        QString measured;
    };
    const std::vector<Case> cases{
        {"a short title", QStringLiteral("Print the greeting"), 1, QStringLiteral("Print the greeting")},
        {"a line's worth", QString(10'000, QLatin1Char('x')), 1, QString(10'000, QLatin1Char('x'))},
        {"one more", QString(10'001, QLatin1Char('x')), 1, QString(10'000, QLatin1Char('x')) + ellipsis},
        {"a pair across the cut", QString(9'999, QLatin1Char('y')) + emoji + QStringLiteral("z"), 1,
         QString(9'999, QLatin1Char('y')) + ellipsis},
        {"a megabyte on two lines", QString(1'000'000, QLatin1Char('x')), 2,
         QString(20'000, QLatin1Char('x')) + ellipsis},
        {"no lines counts as one", QString(10'001, QLatin1Char('x')), 0, QString(10'000, QLatin1Char('x')) + ellipsis},
    };
    for (const Case &example : cases)
        EXPECT_EQ(measuredPart(example.text, example.lines), example.measured) << example.name;
}

} // namespace
} // namespace quorl
