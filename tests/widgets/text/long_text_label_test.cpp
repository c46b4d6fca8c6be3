#include "widgets/text/long_text_label.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/text/anywhere_layouts.h"
#include "widgets/text/long_lines.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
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

// A label in a window of its own at the top of a column, `width` wide.
struct Shown {
    QWidget window;
    LongTextLabel *label;

    Shown(const QString &text, int width, int lines = 0)
        : label(new LongTextLabel(QuorlTheme::ink, labelFont()))
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(label, 0, Qt::AlignTop);
        column->addStretch(1);
        label->setWrappedText(text);
        if (lines > 0) {
            label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        window.resize(width, 300);
        window.show();
    }
};

// Measuring, hinting and painting at the width the label is given, and at
// the width it hints, lay the text out once for each: a line of megabytes
// costs seconds a layout. What is kept is bounded, the oldest width going.
TEST(LongTextLabelTest, ALongLabelLaysItsTextOutOncePerWidth)
{
    Shown shown(QString(longestWordWrappedLine * 4, QLatin1Char('x')), 400);
    LongTextLabel &label = *shown.label;
    const auto askEverything = [&label] {
        (void)label.heightForWidth(400);
        (void)label.sizeHint();
        (void)label.minimumSizeHint();
        (void)label.grab();
    };
    askEverything();
    const int made = label.layoutsMade();
    EXPECT_LE(made, 2);
    for (int round = 0; round < 3; ++round)
        askEverything();
    EXPECT_EQ(label.layoutsMade(), made);

    for (int width = 100; width < 100 + 10 * int(AnywhereLayouts::keptWidths); width += 10)
        (void)label.heightForWidth(width);
    const int afterWidths = label.layoutsMade();
    EXPECT_EQ(afterWidths, made + int(AnywhereLayouts::keptWidths));
    (void)label.heightForWidth(400);
    EXPECT_EQ(label.layoutsMade(), afterWidths + 1);
}

// What was kept belongs to one text, font and alignment: a change of any
// of them lays the text out anew, in the new text, font or alignment.
TEST(LongTextLabelTest, AChangeOfTextFontOrAlignmentDropsWhatWasKept)
{
    const QString first(longestWordWrappedLine + 1, QLatin1Char('x'));
    const QString second = QStringLiteral("A short first line\n") + QString(longestWordWrappedLine + 1, QLatin1Char('y'));
    struct Change {
        const char *name;
        void (*apply)(LongTextLabel &, const QString &);
    };
    const std::vector<Change> changes = {
        {"text", [](LongTextLabel &label, const QString &text) { label.setWrappedText(text); }},
        {"font", [](LongTextLabel &label, const QString &) { label.setFont(QuorlTheme::font(22)); }},
        {"alignment", [](LongTextLabel &label, const QString &) { label.setAlignment(Qt::AlignHCenter); }},
    };
    for (const Change &change : changes) {
        Shown shown(first, 400);
        LongTextLabel &label = *shown.label;
        (void)label.heightForWidth(400);
        (void)label.grab();
        const int made = label.layoutsMade();
        change.apply(label, second);
        (void)label.heightForWidth(400);
        EXPECT_EQ(label.layoutsMade(), made + 1) << change.name;
        const QTextLayout &layout = label.laidOut(400);
        EXPECT_EQ(layout.font(), label.font()) << change.name;
        EXPECT_EQ(layout.textOption().alignment(), label.alignment()) << change.name;
        QString shownText = label.text();
        shownText.replace(QLatin1Char('\n'), QChar::LineSeparator);
        EXPECT_EQ(layout.text(), shownText) << change.name;
    }
}

// A label that shows three lines of a line of two megabytes lays out the
// lines that begin within them and no more; a taller limit lays out more.
TEST(LongTextLabelTest, ALabelOfFewLinesLaysOutOnlyThose)
{
    const QString text(2 * 1024 * 1024, QLatin1Char('x'));
    Shown shown(text, 400, 3);
    LongTextLabel &label = *shown.label;
    (void)label.grab();
    const int lineSpacing = QFontMetrics(label.font()).lineSpacing();
    EXPECT_EQ(label.height(), 3 * lineSpacing);
    for (const int lines : {3, 6}) {
        label.setMaximumHeight(lines * lineSpacing);
        const QTextLayout &layout = label.laidOut(400);
        ASSERT_GE(layout.lineCount(), lines);
        EXPECT_LE(layout.lineCount(), lines + 1);
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        EXPECT_LT(last.position().y(), lines * lineSpacing);
        EXPECT_LT(last.textStart() + last.textLength(), text.size());
        EXPECT_GE(label.heightForWidth(400), lines * lineSpacing);
    }
}

// What a long label draws is what laying its text out wrapped anywhere
// draws, to the pixel, however few of its lines it shows.
TEST(LongTextLabelTest, ALongLabelDrawsItsTextLaidOutAnywhere)
{
    struct Case {
        const char *name;
        QString text;
        int lines;
        Qt::Alignment alignment;
    };
    const std::vector<Case> cases = {
        {"one long line", QString(longestWordWrappedLine * 2, QLatin1Char('x')), 0, Qt::AlignLeft},
        {"after a line feed", QStringLiteral("A short first line\n") + QString(longestWordWrappedLine + 1, QLatin1Char('y')),
         0, Qt::AlignHCenter},
        {"three lines of two megabytes", QString(2 * 1024 * 1024, QLatin1Char('z')), 3, Qt::AlignLeft},
    };
    for (const Case &each : cases) {
        Shown shown(each.text, 400, each.lines);
        LongTextLabel &label = *shown.label;
        label.setAlignment(each.alignment | Qt::AlignTop);
        label.resize(400, std::min(label.heightForWidth(400), label.maximumHeight()));
        QImage drawn(label.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        label.render(&drawn, {}, {}, QWidget::DrawChildren);

        QString text = each.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout reference(text, label.font());
        QTextOption option(each.alignment | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAnywhere);
        reference.setTextOption(option);
        reference.beginLayout();
        // Lines that begin below the label draw nothing in it.
        for (double top = 0; top < label.height();) {
            QTextLine line = reference.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(400);
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
        reference.endLayout();
        QImage expected(label.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setPen(label.palette().color(label.foregroundRole()));
        reference.draw(&painter, {});
        painter.end();
        EXPECT_EQ(drawn, expected) << each.name;
    }
}

} // namespace
} // namespace quorl
