#include "widgets/text/elided_label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A title of a megabyte, as an agent may write one, is measured and cut
// from its start alone: measuring all of it held the window for a second
// at every paint. It is still drawn cut, and kept whole.
TEST(ElidedLabelTest, MeasuresAndCutsOnlyTheStartOfAMegabyteTitle)
{
    const QString title = QStringLiteral("Print ") + QString(1'000'000, QLatin1Char('x'));
    // Past the first 9,999 characters stands a pair of surrogates, which
    // the cut must keep whole or leave out.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x96\xA8");
    const QString paired = QString(9'999, QLatin1Char('y')) + emoji + title;
    for (const QString &text : {title, paired}) {
        ElidedLabel label(text, QuorlTheme::ink, QFont());
        EXPECT_EQ(label.text(), text);
        const QFontMetrics metrics(label.font());
        const int start = metrics.horizontalAdvance(text.left(20'000));
        EXPECT_LT(label.sizeHint().width(), start);

        label.resize(300, label.sizeHint().height());
        const QString narrow = label.shownText();
        EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.size();
        EXPECT_TRUE(text.startsWith(narrow.chopped(1)));

        label.resize(label.sizeHint().width(), label.sizeHint().height());
        const QString wide = label.shownText();
        EXPECT_TRUE(wide.endsWith(QChar(0x2026)));
        EXPECT_TRUE(text.startsWith(wide.chopped(1)));
        EXPECT_FALSE(wide.chopped(1).back().isHighSurrogate());
    }
}

} // namespace
} // namespace quorl
