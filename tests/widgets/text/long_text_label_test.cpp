#include "widgets/text/long_text_label.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/text/long_lines.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QFont labelFont()
{
    return QuorlTheme::font(15);
}

// Ordinary texts are laid and drawn by QLabel itself, exactly as a themed
// word-wrapped label draws them.
TEST(LongTextLabelTest, AnOrdinaryTextLooksAsAWordWrappedLabelDoes)
{
    const std::vector<QString> texts = {
        QStringLiteral("Errors carry a reason"),
        QStringLiteral("Every failure that reaches the person says what went wrong, why it went wrong and what "
                       "to do next."),
        QStringLiteral("A first line\nand a second"),
        QString(longestWordWrappedLine, QLatin1Char('w')),
        QString(),
    };
    for (const QString &text : texts) {
        LongTextLabel label(QuorlTheme::ink, labelFont());
        label.setWrappedText(text);
        ThemedLabel plain(text, QuorlTheme::ink, labelFont());
        plain.setWordWrap(true);
        EXPECT_FALSE(label.wrapsAnywhere()) << text.left(40).toStdString();
        EXPECT_TRUE(label.wordWrap());
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << text.left(40).toStdString();
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
        EXPECT_EQ(label.heightForWidth(300), plain.heightForWidth(300)) << text.left(40).toStdString();
        if (text.size() < 200) {
            label.resize(300, label.heightForWidth(300));
            plain.resize(label.size());
            EXPECT_EQ(label.grab().toImage(), plain.grab().toImage()) << text.toStdString();
        }
    }
}

// A line too long to wrap at words is measured and drawn wrapped anywhere,
// while the label's text, what is copied and read aloud, stays the text
// given; a later ordinary text is a word-wrapped label again.
TEST(LongTextLabelTest, ALineTooLongForWordsWrapsAnywhereAndKeepsItsText)
{
    std::string words;
    while (words.size() <= 300 * 1024)
        words += "abcdefghij ";
    const std::vector<QString> texts = {
        QString(300 * 1024, QLatin1Char('x')),
        QString::fromStdString(words),
        QStringLiteral("A short first line\n") + QString(longestWordWrappedLine + 1, QLatin1Char('y')),
    };
    for (const QString &text : texts) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *label = new LongTextLabel(QuorlTheme::ink, labelFont());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label, 0, Qt::AlignTop);
        label->setWrappedText(text);
        window.resize(400, 300);
        window.show();
        EXPECT_TRUE(label->wrapsAnywhere());
        EXPECT_EQ(label->text(), text);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), text);

        // Every line filled to the width: as many lines as the text's
        // length over the width, give or take a character a line.
        const QFontMetricsF metrics(labelFont());
        const double lines = metrics.horizontalAdvance(text) / 400;
        const int height = label->heightForWidth(400);
        EXPECT_GE(height, std::floor(lines) * metrics.lineSpacing() * 0.9);
        EXPECT_LE(height, (lines * 1.1 + 2) * metrics.lineSpacing());
        EXPECT_LT(label->minimumSizeHint().width(), 400);
        EXPECT_TRUE(label->hasHeightForWidth());

        // The top of it is drawn in ink.
        QImage top(400, 60, QImage::Format_ARGB32_Premultiplied);
        top.fill(Qt::white);
        label->render(&top, {}, QRegion(0, 0, 400, 60));
        int inked = 0;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x)
                inked += top.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_GT(inked, 400);

        label->setWrappedText(QStringLiteral("Errors carry a reason"));
        EXPECT_FALSE(label->wrapsAnywhere());
        EXPECT_TRUE(label->wordWrap());
        EXPECT_LT(label->heightForWidth(400), 2 * metrics.lineSpacing());
    }
}

} // namespace
} // namespace quorl
