#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "core/json/json_value.h"
#include "platform/theme/quorl_theme.h"
#include "rendered_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <vector>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TranscriptEntry entry(std::string role, std::string text = "Hello")
{
    TranscriptEntry made;
    made.id = "e1";
    made.role = std::move(role);
    made.text = std::move(text);
    return made;
}

TranscriptEntry toolCall(JSONValue input, std::string role = "Tool")
{
    TranscriptEntry made = entry(std::move(role), "Ran it.");
    made.tool = TranscriptTool{"Bash", std::move(input), {}, std::string("t1")};
    return made;
}

enum class Drawn { bubble, agentCard, notice, divider };

Drawn drawnAs(const TranscriptEntry &drawn)
{
    QTextDocument document;
    renderInto(document, drawn, true);
    QTextBlock block = document.begin();
    while (block.isValid() && boxesOf(block).empty())
        block = block.next();
    if (!block.isValid())
        return Drawn::notice;
    const TranscriptBox box = boxesOf(block).front();
    if (box.divider())
        return Drawn::divider;
    const auto card = box.rounded();
    EXPECT_TRUE(card);
    return card && card->margins.left() == 48 ? Drawn::bubble : Drawn::agentCard;
}

TEST(TranscriptRenderer, DispatchesByEntryKind)
{
    TranscriptEntry withLine = entry("You");
    withLine.line = TranscriptLine{"You answered: yes", "yes"};
    TranscriptEntry archived = entry("Assistant");
    archived.archive = TranscriptArchive{"image", "/tmp/a.png", 2048, 512};
    TranscriptEntry noticeWithFile = entry("Provider notification");
    noticeWithFile.attachments.push_back(pngAttachment("a.png", 10, 10));
    TranscriptEntry emptyQuestions = entry("Assistant");
    emptyQuestions.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(R"({"questions": []})"), {}, {}};
    TranscriptEntry question = entry("Assistant");
    question.tool = TranscriptTool{"AskUserQuestion",
                                   JSONValue::decode(R"({"questions": [{"question": "Which?", "options": []}]})"), {}, {}};

    const std::pair<TranscriptEntry, Drawn> cases[] = {
        {entry("You"), Drawn::bubble},
        {entry("You · queued"), Drawn::bubble},
        {entry("Assistant"), Drawn::agentCard},
        {entry("Interrupted"), Drawn::divider},
        {entry("Interrupted during a tool call"), Drawn::divider},
        {withLine, Drawn::agentCard},
        {archived, Drawn::notice},
        {entry("Context compacted"), Drawn::notice},
        {entry("Cache cooled"), Drawn::notice},
        {entry("Provider notification"), Drawn::notice},
        {noticeWithFile, Drawn::agentCard},
        {emptyQuestions, Drawn::agentCard},
        {question, Drawn::agentCard},
        {toolCall(JSONValue::decode(R"({"command": "ls"})")), Drawn::agentCard},
    };
    for (const auto &[drawn, expected] : cases) {
        SCOPED_TRACE(drawn.role);
        EXPECT_EQ(drawnAs(drawn), expected);
    }
}

TEST(TranscriptRenderer, FoldableHeadersNameTheirDetail)
{
    const std::string longCommand(500, 'x');
    struct Case {
        const char *name;
        JSONValue input;
        bool expanded;
        QString header;
    };
    const Case cases[] = {
        {"folded command", JSONValue::decode(R"({"command": "npm test", "description": "Run"})"), false,
         QStringLiteral("▸ Tool · npm test · Show details")},
        {"expanded command", JSONValue::decode(R"({"command": "npm test"})"), true,
         QStringLiteral("▾ Tool · npm test · Hide details")},
        {"command not a string", JSONValue::decode(R"({"command": ["ls"], "description": "List files"})"), false,
         QStringLiteral("▸ Tool · List files · Show details")},
        {"multi-line command", JSONValue::decode(R"({"command": "cd src\nmake"})"), false,
         QStringLiteral("▸ Tool · cd src make · Show details")},
        {"long command", JSONValue::makeObject({{"command", longCommand}}), false,
         QStringLiteral("▸ Tool · ") + QString(180, QLatin1Char('x')) + QStringLiteral(" · Show details")},
        {"no known key", JSONValue::decode(R"({"query": "x"})"), false, QStringLiteral("▸ Tool · Show details")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        renderInto(document, toolCall(c.input), c.expanded);
        const RenderedText text(document);
        EXPECT_EQ(text.marked(TranscriptMark::disclosure), c.header);
        const RenderedRun &header = text.run(QStringLiteral("Tool"));
        EXPECT_EQ(header.format.anchorHref(), QLatin1String(TranscriptAction::disclosure));
        EXPECT_EQ(header.format.property(property(TranscriptMark::disclosure)).toString(), QStringLiteral("e1"));
        EXPECT_EQ(header.format.font(), QuorlTheme::font(13, QFont::DemiBold));
        EXPECT_EQ(outerBoxOf(header).insets().left(), (c.expanded ? 14 : 8) + 1);
        EXPECT_EQ(text.marked(TranscriptMark::body), c.expanded ? QStringLiteral("Ran it.\n") : QString());
    }
}

TEST(TranscriptRenderer, HeadersNameTheAssistantAndStayPlainWhenNotFoldable)
{
    QTextDocument assistant;
    renderInto(assistant, entry("Assistant"));
    EXPECT_TRUE(RenderedText(assistant).text().startsWith(QStringLiteral("Claude\nHello\n")));
    EXPECT_TRUE(RenderedText(assistant).anchors().empty());
    QTextDocument agent;
    renderInto(agent, entry("Agent"));
    EXPECT_TRUE(RenderedText(agent).text().startsWith(QStringLiteral("Agent\nHello\n")));
}

TEST(TranscriptRenderer, FailedCallsHaveARedHeaderOutsideGroups)
{
    const QColor muted = QuorlTheme::muted.in(ColourScheme::light);
    TranscriptEntry failed = toolCall(JSONValue::decode(R"({"command": "make"})"));
    failed.result = TranscriptToolResult{"t1", "exit 2", true};
    TranscriptEntry succeeded = failed;
    succeeded.result->isError = false;
    TranscriptEntry toolError = entry("Tool error");
    TranscriptEntry toolErrorWithResult = toolError;
    toolErrorWithResult.result = TranscriptToolResult{"t1", "fine", false};
    TranscriptEntry grouped = failed;
    grouped.activityGroup = TranscriptActivityGroup{{"e0"}};
    const std::pair<TranscriptEntry, bool> cases[] = {
        {failed, true}, {succeeded, false}, {toolError, true}, {toolErrorWithResult, false}, {grouped, false},
    };
    for (const auto &[drawn, red] : cases) {
        QTextDocument document;
        renderInto(document, drawn);
        const QColor colour = RenderedText(document).runs().front().format.foreground().color();
        EXPECT_EQ(colour != muted, red) << drawn.role << (drawn.result ? " with result" : "");
    }
}

TEST(TranscriptRenderer, GroupEntriesNeverShowTheirBody)
{
    TranscriptEntry group = entry("2 actions · npm test", "hidden body");
    group.id = "activity-group:t1";
    group.activityGroup = TranscriptActivityGroup{{"t1", "t2"}};
    group.attachments.push_back(pngAttachment("shot.png", 20, 20));
    QTextDocument document;
    renderInto(document, group, true);
    const RenderedText text(document);
    EXPECT_EQ(text.text(), QStringLiteral("▾ 2 actions · npm test · Hide details\n\n"));
    EXPECT_TRUE(text.marked(TranscriptMark::body).isEmpty());
}

TEST(TranscriptRenderer, EmptyEntriesHaveNoBody)
{
    QTextDocument document;
    renderInto(document, entry("Assistant", ""));
    EXPECT_TRUE(RenderedText(document).marked(TranscriptMark::body).isEmpty());
}

TEST(TranscriptRenderer, AttachmentsShowAFittedPictureAndACaptionThatOpensThem)
{
    TranscriptEntry message = entry("You", "See these");
    message.attachments.push_back(pngAttachment("shot.png", 640, 480));
    message.attachments.push_back({"doc", "plan.pdf", "application/pdf", QByteArray(2500, 'p'), std::nullopt});
    QTextDocument document;
    renderInto(document, message);
    const RenderedText text(document);
    const RenderedRun &picture = text.run(QString(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(TranscriptResponsiveImage::bounds(picture.format), QSizeF(320, 240));
    EXPECT_EQ(picture.format.anchorHref(), QLatin1String(TranscriptAction::image));
    const RenderedRun &pdf = text.run(QStringLiteral("plan.pdf"));
    EXPECT_TRUE(pdf.text.startsWith(QStringLiteral("plan.pdf · 2")));
    EXPECT_TRUE(pdf.text.endsWith(QStringLiteral(" · Open preview")));
    EXPECT_EQ(pdf.format.anchorHref(), QLatin1String(TranscriptAction::image));
    EXPECT_EQ(transcriptImage(pdf.format)->attachment,
              message.attachments[1]);
    EXPECT_TRUE(text.marked(TranscriptMark::body).endsWith(QStringLiteral(" · Open preview\n")));
    // The spacer after the card is no body and sits outside every frame.
    const RenderedRun &spacer = text.runs().back();
    EXPECT_FALSE(spacer.has(TranscriptMark::body));
    EXPECT_TRUE(boxesOf(spacer.block).empty());
    EXPECT_EQ(spacer.block.blockFormat().topMargin() - spacer.block.previous().blockFormat().bottomMargin(), 18);
}

TEST(TranscriptRenderer, PaintsRoundedFramesInsideTheirMargins)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(400);
    renderInto(document, entry("You", "A message from the person"));
    renderInto(document, entry("Assistant", "Second"));
    QImage canvas(400, int(document.size().height()) + 4, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    paintTranscriptBlocks(painter, document, QRectF(canvas.rect()));
    painter.end();
    const QColor user = QuorlTheme::user.in(ColourScheme::light);
    QTextBlock notice = document.begin();
    while (notice.isValid() && notice.text() != QLatin1String("Claude"))
        notice = notice.next();
    const int below = int(document.documentLayout()->blockBoundingRect(notice).top());
    const int middle = below / 2;
    // The bubble spans from its 48-point margin to the right edge, the
    // spacer below it left bare.
    EXPECT_EQ(canvas.pixelColor(46, middle), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(51, middle), user);
    EXPECT_EQ(canvas.pixelColor(397, middle), user);
    // 18 points between the bubble and the next card, whose header sits
    // inside its padding.
    EXPECT_EQ(canvas.pixelColor(200, below - 15 - 9), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(200, below - 15 - 22), user);
    // Rounded: the corner itself stays unpainted.
    EXPECT_EQ(canvas.pixelColor(49, 1), QColor(Qt::white));
}

TEST(TranscriptRenderer, PaintsInABandWhatAFullPaintShowsThereAndNothingFarFromIt)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(400);
    for (int index = 0; index < 40; ++index)
        renderInto(document, entry(index % 2 == 0 ? "You" : "Assistant", "Message " + std::to_string(index)));
    const int height = int(document.size().height()) + 4;
    const auto painted = [&](const QRectF &exposed) {
        QImage canvas(400, height, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        paintTranscriptBlocks(painter, document, exposed);
        return canvas;
    };
    const QImage whole = painted(QRectF(0, 0, 400, height));
    // Bands at the top, in the middle and at the end of the text.
    for (const int top : {0, height / 2, height - 40}) {
        SCOPED_TRACE(top);
        const QRectF band(0, top, 400, 30);
        const QImage part = painted(band);
        for (int y = top; y < top + 30 && y < height; ++y) {
            for (int x = 0; x < 400; x += 7) {
                ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
            }
        }
        // The first bubble lies far above the lower bands.
        if (top > 200) {
            EXPECT_EQ(part.pixelColor(200, 10), QColor(Qt::white));
        }
    }
    EXPECT_NE(whole.pixelColor(200, 10), QColor(Qt::white));
}

TEST(TranscriptRenderer, EntriesAppendInOrderEachEndingWithItsSpacer)
{
    QTextDocument document;
    renderInto(document, entry("You", "first"));
    renderInto(document, entry("Context compacted", "Saved tokens"));
    renderInto(document, entry("Assistant", "second"));
    const RenderedText text(document);
    EXPECT_EQ(text.text(), QStringLiteral("You\nfirst\n\nContext compacted\nSaved tokens\n\nClaude\nsecond\n\n"));
}

// A conversation of every kind of entry, each drawing frames, marks or
// pictures of its own.
std::vector<std::pair<TranscriptEntry, bool>> mixedConversation()
{
    std::vector<std::pair<TranscriptEntry, bool>> entries;
    TranscriptEntry person = entry("You", "Look at **this**:");
    person.attachments.push_back(pngAttachment("shot.png", 640, 480));
    entries.push_back({person, false});
    entries.push_back({entry("Assistant", "## Plan\n\n- [x] read\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                                          "```json\n{\"key\": 1}\n```\n\n> quoted ![chart](chart.png)\n"),
                       false});
    entries.push_back({toolCall(JSONValue::decode(R"({"command": "npm test"})")), false});
    entries.push_back({toolCall(JSONValue::decode(R"({"command": "make"})")), true});
    TranscriptEntry question = entry("Assistant");
    question.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(R"({"questions": [
        {"question": "Which?", "options": [{"label": "A"}, {"label": "B"}]}]})"), {}, std::string("q1")};
    entries.push_back({question, false});
    entries.push_back({entry("Interrupted", ""), false});
    TranscriptEntry archived = entry("Assistant", "");
    archived.archive = TranscriptArchive{"image", "/tmp/a.png", 2048, 512};
    entries.push_back({archived, false});
    entries.push_back({entry("Assistant", "```sh\necho done\n```\n"), false});
    return entries;
}

// A format without the index of the frame it belongs to, which numbers Qt's
// objects in the order it happened to make them.
QTextFormat withoutObject(QTextFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    return format;
}

// What a reader of the document sees of it: every block's text and formats,
// every fragment's format and the tree of frames with their positions.
void expectSameDocument(const QTextDocument &made, const QTextDocument &expected)
{
    ASSERT_EQ(made.toPlainText(), expected.toPlainText());
    ASSERT_EQ(made.blockCount(), expected.blockCount());
    for (QTextBlock block = made.begin(), other = expected.begin(); block.isValid();
         block = block.next(), other = other.next()) {
        SCOPED_TRACE(block.blockNumber());
        EXPECT_EQ(withoutObject(block.blockFormat()), withoutObject(other.blockFormat()));
        EXPECT_EQ(withoutObject(block.charFormat()), withoutObject(other.charFormat()));
        auto fragment = block.begin();
        auto otherFragment = other.begin();
        for (; !fragment.atEnd() && !otherFragment.atEnd(); ++fragment, ++otherFragment) {
            EXPECT_EQ(fragment.fragment().text(), otherFragment.fragment().text());
            EXPECT_EQ(withoutObject(fragment.fragment().charFormat()),
                      withoutObject(otherFragment.fragment().charFormat()));
        }
        EXPECT_TRUE(fragment.atEnd() && otherFragment.atEnd());
    }
    const auto boxes = [](const QTextDocument &document) {
        std::vector<std::pair<int, QString>> found;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            if (const QString key = boxesKey(block.blockFormat()); !key.isEmpty())
                found.emplace_back(block.position(), key);
        return found;
    };
    EXPECT_EQ(boxes(made), boxes(expected));
    EXPECT_FALSE(boxes(made).empty());
}

TEST(TranscriptRenderer, ManyEntriesInOneEditMakeTheSameDocumentAsOneByOne)
{
    const TranscriptRenderer renderer(
        QStringLiteral("Claude"),
        [](const std::string &) { return TranscriptImage::available(pngAttachment("chart.png", 300, 200)); }, false);
    QTextDocument oneByOne;
    for (const auto &[drawn, expanded] : mixedConversation())
        renderer.render(oneByOne, drawn, expanded);
    renderer.renderDocument(oneByOne, "Closing *words*\n");

    QTextDocument inOneEdit;
    {
        const TranscriptRenderer::Edit edit(inOneEdit);
        for (const auto &[drawn, expanded] : mixedConversation())
            renderer.render(inOneEdit, drawn, expanded);
        renderer.renderDocument(inOneEdit, "Closing *words*\n");
    }
    expectSameDocument(inOneEdit, oneByOne);
}

TEST(TranscriptRenderer, PicturesRenderedBeforeALayoutAreDrawnByTheirHandlerOnceThereIsOne)
{
    TranscriptEntry message = entry("You", "See");
    message.attachments.push_back(pngAttachment("shot.png", 640, 480));
    QTextDocument document;
    renderInto(document, message);
    renderInto(document, message);
    const auto pictureWidth = [&document] {
        // The run points into the reading, which must outlive it.
        const RenderedText rendered(document);
        const RenderedRun &picture = rendered.run(QString(QChar::ObjectReplacementCharacter));
        document.documentLayout()->blockBoundingRect(picture.block);
        return picture.block.layout()->lineAt(0).naturalTextWidth();
    };
    // Laid out without a text width, nothing narrows the picture.
    EXPECT_EQ(pictureWidth(), 320);
    EXPECT_NE(document.documentLayout()->handlerForObject(TranscriptResponsiveImage::objectType), nullptr);
    // Then it fits the bubble's line: 200 less its margin, border and padding.
    document.setTextWidth(200);
    EXPECT_EQ(pictureWidth(), 200 - 2 * document.documentMargin() - 48 - 2 * 15);
}

TEST(TranscriptRenderer, TextRenderedAgainFromAnEntryMatchesAFreshRender)
{
    const auto renderer = [](ColourScheme scheme) {
        return TranscriptRenderer(QStringLiteral("Claude"), {}, false, scheme);
    };
    const auto entries = mixedConversation();
    // As the view updates: the text from the first changed entry on is
    // replaced, in one edit. Returns where each entry starts.
    const auto renderFrom = [&entries](const TranscriptRenderer &with, QTextDocument &into, std::size_t first,
                                       std::vector<int> starts) {
        const TranscriptRenderer::Edit edit(into);
        TranscriptRenderer::removeFrom(into, first < starts.size() ? starts[first] : 0);
        starts.resize(first);
        for (std::size_t index = first; index < entries.size(); ++index) {
            starts.push_back(into.characterCount() - 1);
            with.render(into, entries[index].first, entries[index].second);
        }
        return starts;
    };
    QTextDocument fresh;
    renderFrom(renderer(ColourScheme::dark), fresh, 0, {});

    QTextDocument document;
    EXPECT_EQ(TranscriptRenderer::renderedScheme(document), std::nullopt);
    std::vector<int> starts = renderFrom(renderer(ColourScheme::light), document, 0, {});
    EXPECT_EQ(TranscriptRenderer::renderedScheme(document), ColourScheme::light);
    const auto cardColour = [&document] {
        const RenderedRun &header = RenderedText(document).run(QStringLiteral("Claude"));
        return outerBoxOf(header).background;
    };
    EXPECT_EQ(cardColour(), QuorlTheme::card.in(ColourScheme::light));

    // The appearance changed: all of it again, in the new colours.
    starts = renderFrom(renderer(ColourScheme::dark), document, 0, starts);
    EXPECT_EQ(TranscriptRenderer::renderedScheme(document), ColourScheme::dark);
    EXPECT_EQ(cardColour(), QuorlTheme::card.in(ColourScheme::dark));
    expectSameDocument(document, fresh);
    // Then only the tail, from an entry that starts with a paragraph and
    // from one that starts with a frame.
    for (const std::size_t first : {std::size_t(6), std::size_t(1)}) {
        SCOPED_TRACE(first);
        starts = renderFrom(renderer(ColourScheme::dark), document, first, starts);
        expectSameDocument(document, fresh);
    }
}

} // namespace
} // namespace quorl::testing
