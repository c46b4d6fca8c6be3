#include "platform/desktop/link_opener.h"
#include "window_kit/text/markdown_blocks_text.h"

#include <QLabel>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

class RecordingOpener final : public LinkOpener {
public:
    void open(const QUrl &link) override { opened.push_back(link); }
    std::vector<QUrl> opened;
};

// The label that shows `text`, as the person would click its link.
QLabel *labelShowing(const QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>())
        if (label->text().contains(text))
            return label;
    return nullptr;
}

TEST(MarkdownBlocksTextTest, ReadsInlineMarkdownOfOneParagraphOnly)
{
    const auto bold = MarkdownBlocksText::inlineRuns(u"**Bold** start"_s);
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_EQ(bold[0].text, u"Bold"_s);
    EXPECT_EQ(bold[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(bold[1].text, u" start"_s);

    const auto code = MarkdownBlocksText::inlineRuns(u"run `make` now ~~never~~"_s);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_FALSE(code[1].format.fontFamilies().toStringList().isEmpty());
    EXPECT_TRUE(code[3].format.fontStrikeOut());

    // Text that reads as anything but one paragraph is shown as it stands.
    for (const QString &text : {u"# not a heading here"_s, u"> quoted"_s,
                                u"1986. A year"_s, u""_s}) {
        const auto runs = MarkdownBlocksText::inlineRuns(text);
        ASSERT_EQ(runs.size(), 1u) << text.toStdString();
        EXPECT_EQ(runs[0].text, text);
        EXPECT_FALSE(runs[0].format.isAnchor());
    }
}

// A right-to-left override in a link showed the rest of it backwards, so
// a web address read as one place and opened another.
TEST(MarkdownBlocksTextTest, ALinkShowsTheCharactersThatTurnOrHideTextAsTheirCodes)
{
    const struct {
        QString text;
        QString shown;
        bool anchored;
    } cases[] = {
        {u"<https://example.com/\u202egpj.exe>"_s, u"https://example.com/⟨U+202E⟩gpj.exe"_s, true},
        {u"[pay\u2067 `here\u200b`](https://example.com)"_s, u"pay⟨U+2067⟩ here⟨U+200B⟩"_s, true},
        {u"[not\u202e a link](file:///etc/passwd)"_s, u"not\u202e a link"_s, false},
        {u"plain \u202etext"_s, u"plain \u202etext"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString shown;
        for (const auto &run : MarkdownBlocksText::inlineRuns(c.text)) {
            shown += run.text;
            EXPECT_EQ(run.format.isAnchor(), c.anchored) << run.text.toStdString();
        }
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
    }
}

TEST(MarkdownBlocksTextTest, InlinesNestedWithoutEndAreReadPlainWithNothingLost)
{
    // A record text an agent wrote may nest emphasis ten thousand deep,
    // which ran the reading out of stack and ended the program.
    for (const int depth : {20, 10'000}) {
        SCOPED_TRACE(depth);
        QString text;
        for (int level = 0; level < depth; ++level)
            text += u"*a "_s;
        text += u"innermost"_s;
        for (int level = 0; level < depth; ++level)
            text += u" a*"_s;
        const auto runs = MarkdownBlocksText::inlineRuns(text);
        QString read;
        for (const auto &run : runs)
            read += run.text;
        EXPECT_TRUE(read.contains(u"innermost"_s));
        EXPECT_EQ(read.count(u'a'), 2 * depth);
        EXPECT_TRUE(runs.back().format.fontItalic());
    }
}

TEST(MarkdownBlocksTextTest, FollowsOnlyTheLinksTheApplicationAllows)
{
    struct Case {
        QString link;
        bool opens;
    };
    const Case cases[] = {
        {u"https://example.com/a"_s, true},
        {u"http://example.com"_s, true},
        {u"mailto:someone@example.com"_s, true},
        {u"quorl-native-poc://chat/0B6F2C1E-8E0A-4C55-9F59-4C1D0C2E7A11"_s, true},
        {u"quorl://open"_s, true},
        {u"javascript:alert(1)"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"unknown-scheme:thing"_s, false},
    };
    for (const Case &test : cases) {
        RecordingOpener opener;
        MarkdownBlocksText view(u"See [the place]("_s + test.link + u") now."_s, 15.6, &opener);
        QLabel *label = labelShowing(view, u"the place"_s);
        ASSERT_TRUE(label) << test.link.toStdString();
        EXPECT_EQ(label->text().contains(u"href"_s), test.opens) << test.link.toStdString();
        // Even a link forced on the label reaches the opener only when allowed.
        Q_EMIT label->linkActivated(test.link);
        EXPECT_EQ(opener.opened.size(), test.opens ? 1u : 0u) << test.link.toStdString();
    }
}

// A text far longer than a record text is drawn up to the limit and then
// says so; one within it is drawn whole, with no such line.
TEST(MarkdownBlocksTextTest, ATextPastTheLimitIsDrawnUpToItAndSaysSo)
{
    struct Case {
        QString markdown;
        bool cut;
    };
    const QString word = u"word "_s;
    const Case cases[] = {
        {word.repeated(40'000), true},
        {(u"- "_s + word.repeated(20) + u"\n"_s).repeated(2'000), true},
        // A two-unit character across the limit goes whole or not at all.
        {u"a"_s.repeated(MarkdownBlocksText::shownCharacters - 1) + u"\U0001F600 after"_s, true},
        {word.repeated(1'900), false},
    };
    for (const Case &test : cases) {
        const MarkdownBlocksText view(test.markdown, 15.6, nullptr);
        qsizetype drawn = 0;
        QLabel *note = nullptr;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->objectName() == u"cutNote"_s) {
                note = label;
                continue;
            }
            QTextDocument document;
            document.setHtml(label->text());
            const QString text = document.toPlainText();
            drawn += text.size();
            EXPECT_FALSE(!text.isEmpty() && text.back().isHighSurrogate());
        }
        SCOPED_TRACE(test.markdown.left(20).toStdString());
        EXPECT_EQ(note != nullptr, test.cut);
        if (note)
            EXPECT_EQ(note->text().toStdString(), MarkdownBlocksText::cutNote);
        EXPECT_LE(drawn, MarkdownBlocksText::shownCharacters);
        if (!test.cut)
            EXPECT_EQ(drawn, test.markdown.trimmed().size());
    }
}

TEST(MarkdownBlocksTextTest, DrawsNothingForNoBlocks)
{
    MarkdownBlocksText view(u"\n \n"_s, 15.6, nullptr);
    EXPECT_TRUE(view.findChildren<QLabel *>().isEmpty());
    EXPECT_EQ(view.sizeHint().height(), 0);
}

} // namespace
} // namespace quorl
