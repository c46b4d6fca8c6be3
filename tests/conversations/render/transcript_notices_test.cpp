#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "core/json/json_value.h"
#include "platform/theme/quorl_theme.h"
#include "rendered_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

const char *twoQuestions = R"json({"questions": [
    {"header": "Scope", "question": "Which stories?", "multiSelect": true,
     "options": [{"label": "Login"}, {"label": "Checkout (Recommended)"}, {"label": "Search"}]},
    {"question": "Which colour?", "options": [{"label": "Red", "description": "Warm"}, {"label": "Blue"}]}
]})json";

TranscriptEntry questionEntry(const char *input, std::optional<TranscriptToolResult> result)
{
    TranscriptEntry entry;
    entry.id = "q1";
    entry.role = "Assistant";
    entry.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(input), {}, std::string("tu1")};
    entry.result = std::move(result);
    return entry;
}

RenderedText renderedNotice(QTextDocument &document, const TranscriptEntry &entry)
{
    renderInto(document, entry);
    return RenderedText(document);
}

TEST(TranscriptQuestionCards, WaitingAndDeclinedShowQuestionsWithoutOptions)
{
    struct Case {
        std::optional<TranscriptToolResult> result;
        QString title;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("2 questions · Waiting for your answer\n")},
        {TranscriptToolResult{"tu1", "The person declined.", true}, QStringLiteral("2 questions · Declined\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QTextDocument document;
        const RenderedText text = renderedNotice(document, questionEntry(twoQuestions, c.result));
        EXPECT_EQ(text.text(), c.title + QStringLiteral("SCOPE\nWhich stories?\nWhich colour?\n\n"));
        EXPECT_EQ(text.marked(TranscriptMark::body), QStringLiteral("SCOPE\nWhich stories?\nWhich colour?\n"));
        EXPECT_EQ(text.run(QStringLiteral("Which colour?")).block.blockFormat().topMargin(), 12);
        EXPECT_EQ(text.run(QStringLiteral("SCOPE")).block.blockFormat().topMargin(), 0);
    }
    QTextDocument single;
    const RenderedText one =
        renderedNotice(single, questionEntry(R"({"questions": [{"question": "Go?"}]})", std::nullopt));
    EXPECT_TRUE(one.text().startsWith(QStringLiteral("Question · Waiting for your answer\nGo?\n")));
}

TEST(TranscriptQuestionCards, AnsweredCardsTickTheChoices)
{
    QTextDocument document;
    const RenderedText text = renderedNotice(
        document, questionEntry(twoQuestions, TranscriptToolResult{
                                                  "tu1",
                                                  R"json(User has answered your questions: "Which stories?"="Login, Search", "Which colour?"="Red". You can now continue.)json",
                                                  false}));
    const QString shown = text.text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("2 questions\nSCOPE\nWhich stories?\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("☑\tLogin\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("☐\tCheckout  \u2009Recommended\u2009\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("☑\tSearch\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("☐\tOther\u2028Type your own answer\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("◉\tRed\u2028Warm\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("○\tBlue\n")));

    const QColor line = QuorlTheme::questionLine.in(ColourScheme::light);
    const RenderedRun &red = text.run(QStringLiteral("Red"));
    const auto chosen = innerBoxOf(red).rounded();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->radius, 7);
    EXPECT_EQ(chosen->background.rgb(), line.rgb());
    EXPECT_NEAR(chosen->background.alphaF(), 0.1, 0.001);
    const RenderedRun &blue = text.run(QStringLiteral("Blue"));
    EXPECT_NEAR(blue.format.foreground().color().alphaF(), 0.5, 0.001);
    EXPECT_EQ(blue.block.blockFormat().tabPositions().front().position, 24);
    EXPECT_EQ(text.run(QStringLiteral("◉")).format.foreground().color(), line);
}

TEST(TranscriptQuestionCards, TypedAnswersShowOnTheOtherOptionAndPrivateOnesAreMasked)
{
    const char *input = R"({"questions": [
        {"question": "Name?", "options": [{"label": "Default"}]},
        {"question": "Token?", "isSecret": true, "options": [{"label": "None"}]}
    ]})";
    QTextDocument document;
    const RenderedText text = renderedNotice(
        document, questionEntry(input, TranscriptToolResult{"tu1", R"json("Name?"="Quorl app", "Token?"="hunter2")json", false}));
    EXPECT_TRUE(text.contains(QStringLiteral("◉\tOther\u2028Quorl app\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(text.contains(QStringLiteral("◉\tOther\u2028••••••\n")));

    QTextDocument unread;
    const RenderedText raw = renderedNotice(
        unread, questionEntry(input, TranscriptToolResult{"tu1", "Answers given elsewhere", false}));
    EXPECT_TRUE(raw.text().endsWith(QStringLiteral("Answers given elsewhere\n\n")));
}

TEST(TranscriptQuestionCards, RepliesThatMatchNothingAreShownAsWritten)
{
    QTextDocument document;
    const RenderedText text =
        renderedNotice(document, questionEntry(twoQuestions, TranscriptToolResult{"tu1", "I will decide later.", false}));
    EXPECT_TRUE(text.text().endsWith(QStringLiteral("I will decide later.\n\n")));
    EXPECT_EQ(text.run(QStringLiteral("decide")).format.font(), QuorlTheme::font(13));
}

TEST(TranscriptNotices, ArchiveNoticesLinkOnlyPathsInsideTheArchiveFolders)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "quorl-render-archives";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "state" / "archives");
    std::filesystem::create_directories(base / "elsewhere");
    std::ofstream(base / "state" / "archives" / "kept.png") << "x";
    std::ofstream(base / "elsewhere" / "secret.txt") << "x";
    std::filesystem::create_symlink(base / "elsewhere" / "secret.txt", base / "state" / "archives" / "link.txt");
    TranscriptRenderer renderer(QStringLiteral("Claude"), {}, false);
    renderer.setArchiveRoots({base / "state"});
    const std::pair<std::filesystem::path, bool> cases[] = {
        {base / "state" / "archives" / "kept.png", true},
        {base / "elsewhere" / "secret.txt", false},
        {base / "state" / "archives" / "link.txt", false},
    };
    for (const auto &[path, linked] : cases) {
        SCOPED_TRACE(path.string());
        TranscriptEntry mark;
        mark.id = "a1";
        mark.role = "Assistant";
        mark.archive = TranscriptArchive{"image", path.string(), 1, 1};
        QTextDocument document;
        renderInto(document, mark, false, &renderer);
        EXPECT_EQ(RenderedText(document).run(QStringLiteral("Reveal archive: ")).format.isAnchor(), linked);
    }
    std::filesystem::remove_all(base);
}

TEST(TranscriptNotices, InterruptionsAreALabelledRule)
{
    TranscriptEntry entry;
    entry.id = "i1";
    entry.role = "Interrupted during a tool call";
    entry.text = "not shown";
    QTextDocument document;
    const RenderedText text = renderedNotice(document, entry);
    EXPECT_EQ(text.text(), QStringLiteral("Interrupted during a tool call\n\n"));
    EXPECT_EQ(text.marked(TranscriptMark::body), QStringLiteral("Interrupted during a tool call\n"));
    const RenderedRun &label = text.run(QStringLiteral("Interrupted"));
    EXPECT_EQ(label.block.blockFormat().alignment(), Qt::AlignHCenter);
    const auto divider = innerBoxOf(label).divider();
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->labelWidth, QFontMetricsF(QuorlTheme::font(13)).horizontalAdvance(label.text));
    // Twelve points below the rule's box, besides the margin the box keeps.
    const QTextBlock spacer = text.runs().back().block;
    EXPECT_EQ(spacer.blockFormat().topMargin() - spacer.previous().blockFormat().bottomMargin(), 12);
}

// The rule's pixels on the divider's middle line, left of the label.
bool drawsRule(int width)
{
    TranscriptEntry entry;
    entry.id = "i1";
    entry.role = "Interrupted";
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(width);
    renderInto(document, entry);
    QTextBlock label = document.begin();
    while (label.isValid() && label.text() != QLatin1String("Interrupted"))
        label = label.next();
    const int middle = int(document.documentLayout()->blockBoundingRect(label).center().y());
    QImage canvas(width, int(document.size().height()) + 2, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    paintTranscriptBlocks(painter, document, QRectF(canvas.rect()));
    painter.end();
    for (int y = middle - 3; y <= middle + 3; ++y)
        if (canvas.pixelColor(14, y) != QColor(Qt::white))
            return true;
    return false;
}

TEST(TranscriptNotices, TheDividerDrawsNoRuleWhenTooNarrowForItsLabel)
{
    const double label = QFontMetricsF(QuorlTheme::font(13)).horizontalAdvance(QStringLiteral("Interrupted"));
    EXPECT_TRUE(drawsRule(600));
    EXPECT_FALSE(drawsRule(int(label + 47)));
}

TEST(TranscriptNotices, HistoryNoticesAreIndentedWithoutAFrame)
{
    TranscriptEntry compacted;
    compacted.id = "c1";
    compacted.role = "Context compacted";
    compacted.text = "Context went from 180k to 40k tokens.";
    QTextDocument document;
    const RenderedText text = renderedNotice(document, compacted);
    EXPECT_EQ(text.text(), QStringLiteral("Context compacted\nContext went from 180k to 40k tokens.\n\n"));
    EXPECT_EQ(text.marked(TranscriptMark::body), QStringLiteral("Context went from 180k to 40k tokens.\n"));
    EXPECT_TRUE(boxesOf(text.run(QStringLiteral("Context went")).block).empty());
    const QTextBlockFormat style = text.run(QStringLiteral("Context went")).block.blockFormat();
    EXPECT_EQ(style.leftMargin(), 12);
    EXPECT_EQ(style.rightMargin(), 12);
    EXPECT_EQ(text.run(QStringLiteral("Context compacted")).format.foreground().color(),
              QuorlTheme::muted.in(ColourScheme::light));
}

TEST(TranscriptNotices, ArchiveNoticesLinkOnlyAKnownPath)
{
    struct Case {
        std::string path;
        QString line;
        bool linked;
    };
    const Case cases[] = {
        {"/state/archives/shot.png", QStringLiteral("Reveal archive: /state/archives/shot.png"), true},
        {"", QStringLiteral("Reveal archive: Path unavailable"), false},
    };
    for (const Case &c : cases) {
        TranscriptEntry mark;
        mark.id = "a1";
        mark.role = "Assistant";
        mark.archive = TranscriptArchive{"image", c.path, 2048, 512};
        QTextDocument document;
        const RenderedText text = renderedNotice(document, mark);
        EXPECT_TRUE(text.text().startsWith(QString::fromStdString(mark.archive->summary()) + QLatin1Char('\n')));
        const RenderedRun &line = text.run(QStringLiteral("Reveal archive: "));
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.format.isAnchor(), c.linked);
        EXPECT_EQ(line.format.property(property(TranscriptMark::archive)).toString(),
                  c.linked ? QString::fromStdString(c.path) : QString());
        if (c.linked) {
            EXPECT_EQ(line.format.anchorHref(), QLatin1String(TranscriptAction::archive));
        }
    }
}

} // namespace
} // namespace quorl::testing
