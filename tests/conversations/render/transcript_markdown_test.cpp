#include "conversations/transcript/transcript_code.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_markdown.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "platform/theme/quorl_theme.h"
#include "rendered_text.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <set>

namespace quorl::testing {
namespace {

RenderedText renderedMarkdown(QTextDocument &document, const std::string &markdown,
                      TranscriptRenderer::ImageLookup lookup = {}, bool documentMode = false)
{
    TranscriptRenderer(QStringLiteral("Claude"), std::move(lookup), documentMode).renderDocument(document, markdown);
    return RenderedText(document);
}

TEST(TranscriptMarkdown, EmptySourceRendersNothing)
{
    QTextDocument document;
    TranscriptRenderer(QStringLiteral("Claude"), {}, false).renderDocument(document, "");
    EXPECT_TRUE(document.isEmpty());
    EXPECT_TRUE(document.rootFrame()->childFrames().isEmpty());
}

TEST(TranscriptMarkdown, MarksTheWholeDocumentAsBody)
{
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "# Plan\n\nOne *two* **three**.\n");
    EXPECT_EQ(text.text(), QStringLiteral("Plan\nOne two three.\n"));
    EXPECT_EQ(text.marked(TranscriptMark::body), text.text());
    EXPECT_EQ(text.run(QStringLiteral("Plan")).format.font().pixelSize() > 0
                  || text.run(QStringLiteral("Plan")).format.font().pointSizeF() > 0,
              true);
    EXPECT_TRUE(text.run(QStringLiteral("two")).format.font().italic());
    EXPECT_EQ(text.run(QStringLiteral("three")).format.font().weight(), QFont::Bold);
}

TEST(TranscriptMarkdown, HeadingsTakeTheirSizes)
{
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "# A\n\n## B\n\n### C\n\n###### F\n\nbody\n");
    const auto size = [&](const char *part) { return text.run(QString::fromLatin1(part)).format.font(); };
    EXPECT_EQ(size("A"), QuorlTheme::font(25, QFont::DemiBold));
    EXPECT_EQ(size("B"), QuorlTheme::font(22, QFont::DemiBold));
    EXPECT_EQ(size("C"), QuorlTheme::font(18, QFont::DemiBold));
    EXPECT_EQ(size("F"), QuorlTheme::font(18, QFont::DemiBold));
    EXPECT_EQ(size("body"), QuorlTheme::font(16));
    // The first heading opens the document's box, which takes its top margin.
    const QTextBlockFormat heading = text.run(QStringLiteral("B")).block.blockFormat();
    EXPECT_EQ(heading.topMargin(), 5);
    EXPECT_EQ(heading.bottomMargin(), 9);
}

TEST(TranscriptMarkdown, CodeBlocksCarryTheirHeaderAndSource)
{
    struct Case {
        const char *markdown;
        const char *header;
        const char *source;
        std::optional<std::string> language;
    };
    const Case cases[] = {
        {"```\nplain\n```\n", "CODE", "plain", std::nullopt},
        {"```mermaid\ngraph TD\n```\n", "MERMAID SOURCE · DIAGRAM PREVIEW NOT YET AVAILABLE", "graph TD", "mermaid"},
        {"```json\n{\"a\": 1}\n```\n", "JSON", "{\"a\": 1}", "json"},
        {"    indented\n", "CODE", "indented", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        QTextDocument document;
        const RenderedText text = renderedMarkdown(document, c.markdown);
        const RenderedRun &header = text.run(QString::fromUtf8(c.header));
        EXPECT_EQ(header.text, QString::fromUtf8(c.header));
        EXPECT_EQ(header.format.font(), QuorlTheme::font(11, QFont::DemiBold));
        // Room for the code's controls right of its header, inside its box.
        EXPECT_EQ(header.block.blockFormat().rightMargin() - innerBoxOf(header).insets().right(), 65);
        ASSERT_TRUE(header.has(TranscriptMark::code));
        const auto code = transcriptCode(header.format);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->source(), c.source);
        EXPECT_EQ(code->language(), c.language);
        // The header sits inside the code box, which sits in the document's.
        EXPECT_EQ(boxesOf(header.block).size(), 2u);
        // One paragraph per code line, no empty one for the closing line feed.
        const QString expected = QString::fromUtf8(c.header) + QLatin1Char('\n') + QString::fromUtf8(c.source)
                                 + QLatin1Char('\n');
        EXPECT_TRUE(text.text().startsWith(expected)) << text.text().toStdString();
    }
}

// Every character of a code block carries its code, and the view reads it
// at each run of text it passes: had each reading copied the code, a block
// of ten thousand lines took seconds to draw and every scroll after it as
// long, the time growing with the square of its lines.
TEST(TranscriptMarkdown, EveryLineOfACodeBlockReadsTheOneCodeOfTheBlock)
{
    std::string lines;
    for (int line = 0; line < 1'000; ++line)
        lines += "line " + std::to_string(line) + "\n";
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "```text\n" + lines + "```\n\n```text\n" + lines + "```\n");
    std::vector<TranscriptCode> read;
    for (const RenderedRun &run : text.runs())
        if (const auto code = transcriptCode(run.format))
            read.push_back(*code);
    ASSERT_GT(read.size(), 2'000u);
    std::set<const std::string *> held;
    for (const TranscriptCode &code : read)
        held.insert(&code.source());
    // The two blocks hold the same code, each its own.
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(read.front().source(), lines.substr(0, lines.size() - 1));
    EXPECT_EQ(read.front(), read.back());
}

TEST(TranscriptMarkdown, CodeIsColouredExceptInThePersonsBubble)
{
    QTextDocument agent;
    const RenderedText coloured = renderedMarkdown(agent, "```json\n{\"key\": 42}\n```\n");
    const QColor ink = QuorlTheme::ink.in(ColourScheme::light);
    EXPECT_NE(coloured.run(QStringLiteral("42")).format.foreground().color(), ink);

    QTextDocument bubble;
    TranscriptEntry entry;
    entry.id = "p1";
    entry.role = "You";
    entry.text = "```json\n{\"key\": 42}\n```\n";
    renderInto(bubble, entry);
    const RenderedText plain(bubble);
    const RenderedRun &number = plain.run(QStringLiteral("42"));
    const QColor onUser = QuorlTheme::onUser.in(ColourScheme::light);
    EXPECT_EQ(number.format.foreground().color(), onUser);
    const auto frame = innerBoxOf(number).rounded();
    ASSERT_TRUE(frame);
    QColor fill = onUser;
    fill.setAlphaF(0.1f);
    EXPECT_EQ(frame->background, fill);
}

TEST(TranscriptMarkdown, ListsNumberMarkAndIndent)
{
    QTextDocument document;
    const RenderedText text =
        renderedMarkdown(document, "3. three\n4. four\n\n- [x] done\n- [ ] open\n\n* dot\n  - nested\n");
    EXPECT_TRUE(text.contains(QStringLiteral("3.  three\n4.  four\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("☑  done\n☐  open\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("•  dot\n•  nested\n")));
    const QTextBlockFormat item = text.run(QStringLiteral("three")).block.blockFormat();
    EXPECT_EQ(item.leftMargin(), 20);
    EXPECT_EQ(item.textIndent(), -20);
    EXPECT_EQ(item.bottomMargin(), 4);
    const QTextBlockFormat nested = text.run(QStringLiteral("nested")).block.blockFormat();
    EXPECT_EQ(nested.leftMargin(), 40);
    EXPECT_EQ(nested.textIndent(), -20);
}

TEST(TranscriptMarkdown, QuotesIndentWithAFixedAlpha)
{
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "> outer\n>\n> > inner\n");
    const RenderedRun &outer = text.run(QStringLiteral("outer"));
    const RenderedRun &inner = text.run(QStringLiteral("inner"));
    EXPECT_EQ(outer.block.blockFormat().leftMargin(), 18);
    EXPECT_EQ(inner.block.blockFormat().leftMargin(), 36);
    EXPECT_NEAR(outer.format.foreground().color().alphaF(), 0.78, 0.001);
    EXPECT_NEAR(inner.format.foreground().color().alphaF(), 0.78, 0.001);
}

TEST(TranscriptMarkdown, OnlyWebAndMailLinksBecomeAnchors)
{
    struct Case {
        const char *destination;
        bool anchored;
    };
    const Case cases[] = {
        {"https://example.com/a", true}, {"HTTPS://example.com/b", true}, {"http://example.com", true},
        {"mailto:someone@example.com", true}, {"docs/readme.md", false}, {"ftp://example.com/file", false},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destination);
        QTextDocument document;
        const RenderedText text = renderedMarkdown(document, std::string("see [the link](") + c.destination + ")\n");
        const RenderedRun &link = text.run(QStringLiteral("the link"));
        EXPECT_EQ(link.format.isAnchor(), c.anchored);
        EXPECT_EQ(link.format.fontUnderline(), c.anchored);
        if (c.anchored) {
            EXPECT_EQ(QUrl(link.format.anchorHref()).scheme(), QUrl(QString::fromUtf8(c.destination)).scheme());
        }
    }
}

// A right-to-left override in a link showed the rest of it backwards, so
// a web address read as one place and opened another; outside a link the
// text stays as written, for whoever writes right to left.
TEST(TranscriptMarkdown, ALinkShowsTheCharactersThatTurnOrHideTextAsTheirCodes)
{
    struct Case {
        const char *markdown;
        const char *shown;
        bool anchored;
    };
    const Case cases[] = {
        {"<https://example.com/\u202egpj.exe>", "https://example.com/⟨U+202E⟩gpj.exe", true},
        {"[pay\u2067 `here\u200b`](https://example.com)", "pay⟨U+2067⟩ here⟨U+200B⟩", true},
        {"[**deep\u202e**](mailto:someone@example.com)", "deep⟨U+202E⟩", true},
        {"[not\u202e a link](file:///etc/passwd)", "not\u202e a link", false},
        {"plain \u202etext \U0001F468\u200d\U0001F469", "plain \u202etext \U0001F468\u200d\U0001F469", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        QTextDocument document;
        const RenderedText text = renderedMarkdown(document, std::string(c.markdown) + "\n");
        EXPECT_EQ(text.text().toStdString(), std::string(c.shown) + "\n");
        for (const RenderedRun &run : text.runs())
            if (!run.text.isEmpty() && run.text != u"\n")
                EXPECT_EQ(run.format.isAnchor(), c.anchored) << run.text.toStdString();
    }
    // The link still opens where it was written to.
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "<https://example.com/\u202egpj.exe>\n");
    EXPECT_EQ(QUrl(text.run(QStringLiteral("gpj")).format.anchorHref()),
              QUrl(QString::fromUtf8("https://example.com/\u202egpj.exe")));
}

TEST(TranscriptMarkdown, InlinesAndBreaks)
{
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "one\ntwo  \nthree `code` ~~gone~~ <b>raw</b>\n\n<div>html</div>\n\n---\n");
    EXPECT_TRUE(text.contains(QStringLiteral("one two\u2028three code gone <b>raw</b>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<div>html</div>\n")));
    EXPECT_TRUE(text.contains(QString(24, QChar(0x2500)) + QLatin1Char('\n')));
    EXPECT_TRUE(text.run(QStringLiteral("gone")).format.fontStrikeOut());
    EXPECT_EQ(text.run(QStringLiteral("code")).format.font(), QuorlTheme::font(12, QFont::Normal, true));
    EXPECT_EQ(text.run(QStringLiteral("<div>")).format.font(), QuorlTheme::font(12, QFont::Normal, true));
    EXPECT_NEAR(text.run(QString(3, QChar(0x2500))).format.foreground().color().alphaF(), 0.25, 0.001);
}

TEST(TranscriptMarkdown, TablesHaveEqualColumnsAndAHeaderFill)
{
    QTextDocument document;
    const RenderedText text = renderedMarkdown(document, "| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 |\n| x | y | z |\n");
    const RenderedRun &header = text.run(QStringLiteral("a"));
    auto *table = qobject_cast<QTextTable *>(frameOf(header));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->rows(), 3);
    for (const QTextLength &width : table->format().columnWidthConstraints())
        EXPECT_DOUBLE_EQ(width.rawValue(), 100.0 / 3);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QuorlTheme::code.in(ColourScheme::light));
    EXPECT_EQ(table->cellAt(1, 0).format().background().color().alpha(), 0);
    EXPECT_EQ(header.format.font(), QuorlTheme::font(15, QFont::DemiBold));
    EXPECT_EQ(text.run(QStringLiteral("1")).format.font(), QuorlTheme::font(15));
    EXPECT_EQ(text.run(QStringLiteral("y")).block.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(text.run(QStringLiteral("z")).block.blockFormat().alignment(), Qt::AlignRight);
}

TranscriptRenderer::ImageLookup answering(TranscriptImage image)
{
    return [image](const std::string &) { return image; };
}

TEST(TranscriptMarkdown, ImagesInTheirStates)
{
    struct Case {
        const char *name;
        std::optional<TranscriptImage> answer;
        const char *markdown;
        const char *shown;
        bool anchored;
    };
    const Case cases[] = {
        {"no lookup", std::nullopt, "![](shot.png)\n", "Image · Image preview unavailable", false},
        {"loading", TranscriptImage::loading(), "![Chart](shot.png)\n", "Chart · Loading image…", false},
        {"remote", TranscriptImage::remote(QUrl(QStringLiteral("https://example.com/a.png"))),
         "![Chart](https://example.com/a.png)\n", "Chart · Remote image — open in browser", true},
        {"unavailable", TranscriptImage::unavailable("Image is missing or exceeds 32 MB"), "![Chart](x.png)\n",
         "Chart · Image is missing or exceeds 32 MB", false},
        {"undecodable", TranscriptImage::available({"x.png", "x.png", "image/png", "not a picture", std::nullopt}),
         "![Chart](x.png)\n", "Chart · Image could not be decoded", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        const RenderedText text =
            renderedMarkdown(document, c.markdown, c.answer ? answering(*c.answer) : TranscriptRenderer::ImageLookup{});
        EXPECT_EQ(text.run(QStringLiteral(" · ")).text, QString::fromUtf8(c.shown));
        EXPECT_EQ(text.run(QStringLiteral(" · ")).format.isAnchor(), c.anchored);
    }
}

TEST(TranscriptMarkdown, PicturesFitTheirBoxWithoutEnlarging)
{
    struct Case {
        int width;
        int height;
        bool documentMode;
        QSizeF shown;
    };
    const Case cases[] = {
        {1040, 400, false, {260, 100}},
        {1040, 400, true, {520, 200}},
        {100, 50, false, {100, 50}},
        {300, 600, false, {100, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QTextDocument document;
        const ConversationAttachment picture = pngAttachment("chart.png", c.width, c.height);
        const RenderedText text =
            renderedMarkdown(document, "![Chart](chart.png)\n", answering(TranscriptImage::available(picture)), c.documentMode);
        const RenderedRun &object = text.run(QString(QChar::ObjectReplacementCharacter));
        EXPECT_EQ(object.format.objectType(), TranscriptResponsiveImage::objectType);
        EXPECT_EQ(TranscriptResponsiveImage::bounds(object.format), c.shown);
        EXPECT_EQ(object.format.isAnchor(), !c.documentMode);
        EXPECT_EQ(text.contains(QStringLiteral("\u2028Chart · Open image")), !c.documentMode);
        if (!c.documentMode) {
            EXPECT_EQ(object.format.anchorHref(), QLatin1String(TranscriptAction::image));
            EXPECT_EQ(transcriptImage(object.format)->attachment,
                      picture);
        }
    }
}

TEST(TranscriptMarkdown, ResponsiveImagesShrinkWithTheLineAndNeverGrow)
{
    EXPECT_EQ(TranscriptResponsiveImage::fitted({800, 400}, 390), QSizeF(390, 195));
    EXPECT_EQ(TranscriptResponsiveImage::fitted({200, 100}, 390), QSizeF(200, 100));
    EXPECT_EQ(TranscriptResponsiveImage::fitted({200, 100}, 0), QSizeF(1, 0.5));

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(300);
    const ConversationAttachment picture = pngAttachment("wide.png", 1000, 500);
    TranscriptRenderer(QStringLiteral("Claude"), answering(TranscriptImage::available(picture)), true)
        .renderDocument(document, "![Wide](wide.png)\n");
    const RenderedText text(document);
    const RenderedRun &object = text.run(QString(QChar::ObjectReplacementCharacter));
    const int position = object.block.position();
    EXPECT_EQ(TranscriptResponsiveImage::availableWidth(document, position), 300);
    document.setTextWidth(1200);
    EXPECT_EQ(TranscriptResponsiveImage::fitted(TranscriptResponsiveImage::bounds(object.format),
                                                TranscriptResponsiveImage::availableWidth(document, position)),
              QSizeF(500, 250));
}

// What an agent writes may nest without end: a reply of ten thousand quotes
// or emphases ran the walk out of stack and ended the program.
TEST(TranscriptMarkdown, NestingDeeperThanAPersonWritesIsSetPlainWithNothingLost)
{
    struct Case {
        const char *name;
        std::string open;
        std::string close;
    };
    const Case cases[] = {
        {"quotes", "> ", ""},          {"bullets", "- ", ""},       {"numbers", "1. ", ""},
        {"emphasis", "*a ", " a*"},    {"strong", "**a ", " a**"},  {"struck", "~~a ", " a~~"},
        {"mixed", "_a *", "* a_"},     {"links", "*[a ", "](https://example.com) a*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int depth : {deepestMarkdownNesting - 2, 10'000}) {
            SCOPED_TRACE(depth);
            std::string markdown;
            for (int level = 0; level < depth; ++level)
                markdown += c.open;
            markdown += "innermost";
            for (int level = 0; level < depth; ++level)
                markdown += c.close;
            QTextDocument document;
            const RenderedText text = renderedMarkdown(document, markdown + "\n\nafter\n");
            EXPECT_TRUE(text.contains(QStringLiteral("innermost")));
            EXPECT_TRUE(text.contains(QStringLiteral("after\n")));
        }
    }
    // Within the bound nothing is set plain.
    QTextDocument document;
    std::string quotes;
    for (int level = 0; level < deepestMarkdownNesting - 2; ++level)
        quotes += "> ";
    const RenderedText quoted = renderedMarkdown(document, quotes + "*deep*\n");
    EXPECT_TRUE(quoted.run(QStringLiteral("deep")).format.font().italic());
    EXPECT_EQ(quoted.run(QStringLiteral("deep")).block.blockFormat().leftMargin(), 18 * (deepestMarkdownNesting - 2));
}

TEST(TranscriptMarkdown, PlainTextOfADocumentKeepsItsBlocksOnTheirOwnLines)
{
    const MarkdownDocument document("# Title\n\n> one *two*\n> three\n\n- `code`\n\n```\nblock\n```\n");
    EXPECT_EQ(markdownPlainText(document.root()), QStringLiteral("Title\none two three\ncode\nblock\n"));
}

} // namespace
} // namespace quorl::testing
