#include "conversations/transcript/transcript_grouping.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "conversations/transcript/transcript_text_writer.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "platform/theme/colour_scheme.h"
#include "support/wait_until.h"
#include "transcript_pane.h"
#include "widgets/text/text_find_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace transcript_test;

// Long enough to open at its end and fill in before it; every fifth reply
// carries a code block, whose marks are keyed by where they start.
TranscriptEntries longConversation(int count)
{
    TranscriptEntries entries = conversation(count);
    for (std::size_t index = 1; index < entries.size(); index += 5)
        entries[index].text += "\n\n```bash\nnpm test -- basket\n```\n";
    return entries;
}

// Turns of the event loop until every entry is in the text (these
// conversations show each entry on its own); false if that takes more turns
// than a filling should.
bool filledIn(const Pane &pane)
{
    const auto filled = [&] { return pane.text().records().size() == pane.input.entries.size(); };
    for (int turn = 0; turn < 2000 && !filled(); ++turn)
        QApplication::processEvents();
    return filled();
}

// What the text shows, without the keys that only tell apart formats and
// boxes by where they were first written.
QTextBlockFormat shownLook(QTextBlockFormat format)
{
    std::vector<TranscriptBox> boxes = boxesOf(format);
    for (TranscriptBox &box : boxes)
        box.id.clear();
    setBoxes(format, boxes);
    return format;
}

QTextCharFormat shownLook(QTextCharFormat format)
{
    format.clearProperty(TranscriptTextWriter::markKeyProperty);
    return format;
}

// Compares two renderings paragraph by paragraph and run by run; the first
// difference, or nothing.
std::string firstDifference(const QTextDocument &shown, const QTextDocument &expected)
{
    QTextBlock left = shown.begin();
    QTextBlock right = expected.begin();
    for (int index = 0; left.isValid() && right.isValid(); left = left.next(), right = right.next(), ++index) {
        const std::string where = "paragraph " + std::to_string(index) + " '" + right.text().toStdString() + "'";
        if (left.text() != right.text())
            return where + ": text '" + left.text().toStdString() + "'";
        if (shownLook(left.blockFormat()) != shownLook(right.blockFormat()))
            return where + ": paragraph format";
        if (shownLook(left.charFormat()) != shownLook(right.charFormat()))
            return where + ": paragraph character format";
        QTextBlock::iterator run = left.begin();
        QTextBlock::iterator other = right.begin();
        for (; !run.atEnd() && !other.atEnd(); ++run, ++other)
            if (run.fragment().text() != other.fragment().text()
                || shownLook(run.fragment().charFormat()) != shownLook(other.fragment().charFormat()))
                return where + ": run '" + other.fragment().text().toStdString() + "'";
        if (!run.atEnd() || !other.atEnd())
            return where + ": runs";
    }
    if (left.isValid() || right.isValid())
        return "paragraph count";
    return {};
}

bool shows(const Pane &pane, const QString &words)
{
    return !pane.text().document()->find(words).isNull();
}

// Turns of the event loop until the words are in the text.
bool filledInTo(const Pane &pane, const QString &words)
{
    return testing::waitUntil([&] { return shows(pane, words); });
}

std::string differenceFromOnePass(const Pane &pane)
{
    QTextDocument expected;
    const TranscriptRenderer renderer(pane.input.assistantName,
                                      [](const std::string &) { return TranscriptImage::loading(); }, false,
                                      schemeOf(pane.view->palette()));
    {
        const TranscriptRenderer::Edit edit(expected);
        for (const TranscriptEntry &entry : TranscriptGrouping::visibleEntries(pane.input.entries, {}, false, false))
            renderer.render(expected, entry, false);
    }
    return firstDifference(*pane.text().document(), expected);
}

TEST(TranscriptViewFill, ALongTranscriptOpensAtItsEndAndFillsInToTheWholeText)
{
    Pane pane(longConversation(400));
    // The last screen stands at once, before the entries just above it are in.
    EXPECT_LT(pane.renders, 200);
    ASSERT_GT(pane.bar().maximum(), 0);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    EXPECT_NE(pane.find(QStringLiteral("Answer number 399:")), -1);
    EXPECT_FALSE(shows(pane, QStringLiteral("Answer number 375:")));
    // The text fills in from its first entry on, the last screen standing.
    ASSERT_TRUE(filledInTo(pane, QStringLiteral("Question number 0 ")));
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());

    // A reply that comes while the rest fills in joins the end, followed.
    pane.input.entries.push_back(made("late", "Assistant", "A reply that came while the text filled in."));
    pane.update();
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());

    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    EXPECT_TRUE(pane.text().pinnedToTail);
    EXPECT_EQ(differenceFromOnePass(pane), "");
    const auto &records = pane.text().records();
    ASSERT_EQ(records.size(), 401u);
    for (std::size_t index = 1; index < records.size(); ++index)
        EXPECT_EQ(records[index].location, records[index - 1].location + records[index - 1].length) << index;
    EXPECT_EQ(records.back().location + records.back().length, pane.text().document()->characterCount() - 1);
}

// How many entries the text held when its viewport was first painted.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(TranscriptTextView &text) : m_text(text) { text.viewport()->installEventFilter(this); }
    std::optional<std::size_t> records;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !records)
            records = m_text.records().size();
        return false;
    }

private:
    TranscriptTextView &m_text;
};

TEST(TranscriptViewFill, TheLastScreenIsDrawnBeforeAnyEarlierEntryFillsIn)
{
    Pane pane({});
    const FirstPaintWatch watch(pane.text());
    pane.input.entries = longConversation(400);
    pane.update();
    // Turned as the window's loop turns while nothing else waits, which
    // runs a timer due in the same turn as the paint.
    for (int turn = 0; turn < 100 && !watch.records; ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(watch.records.has_value());
    // Only the last entries, which the opening renders.
    EXPECT_EQ(*watch.records, 24u);
    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(differenceFromOnePass(pane), "");
}

// The turn of the event loop in which the viewport was first painted,
// counted from 1, and the buttons the text held then.
class PaintTurnWatch final : public QObject {
public:
    explicit PaintTurnWatch(TranscriptTextView &text) : m_text(text) { text.viewport()->installEventFilter(this); }
    int turn = 0;
    std::optional<int> paintedIn;
    std::size_t buttons = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !paintedIn) {
            paintedIn = turn;
            buttons = m_text.buttons().size();
        }
        return false;
    }

private:
    TranscriptTextView &m_text;
};

TEST(TranscriptViewFill, TheLastScreenIsLaidOutInOneTurnAndPaintedInALaterOne)
{
    // On a cold start, laying the last screen out loads the fonts and
    // painting it their glyphs: together they take longer than a frame.
    Pane pane({});
    settle();
    PaintTurnWatch watch(pane.text());
    TranscriptEntries entries = longConversation(400);
    for (TranscriptEntry &entry : entries)
        entry.text += "\n\n```bash\nnpm test\n```\n";
    pane.input.entries = std::move(entries);
    pane.update();
    // The text stands laid out at its end as the update returns.
    ASSERT_GT(pane.bar().maximum(), 0);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    EXPECT_EQ(pane.text().records().size(), 24u);
    for (watch.turn = 1; watch.turn < 100 && !watch.paintedIn; ++watch.turn)
        QApplication::processEvents();
    ASSERT_TRUE(watch.paintedIn.has_value());
    EXPECT_GT(*watch.paintedIn, 1);
    // Drawn with its code blocks' controls, placed in the turns between.
    EXPECT_GT(watch.buttons, 0u);
    EXPECT_EQ(pane.text().records().size(), 24u);
    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(differenceFromOnePass(pane), "");
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
}

TEST(TranscriptViewFill, AVeryLongListOutlivesTheHostsListItOpenedFrom)
{
    // Long enough for the view to copy it aside while it builds the text
    // from the host's list.
    Pane pane({});
    {
        TranscriptEntries host = longConversation(1200);
        pane.view->update(host, 0, pane.input);
        pane.input.entries = host;
    }
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    ASSERT_TRUE(filledIn(pane));
    // A search renders again from the view's own list.
    pane.view->openFindBar();
    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(differenceFromOnePass(pane), "");
    // An update is told apart from that list.
    pane.input.entries[5].text = "Answer number 5, written again.";
    pane.input.entries.push_back(made("late", "Assistant", "A reply that came after the opening."));
    pane.update();
    EXPECT_TRUE(shows(pane, QStringLiteral("Answer number 5, written again.")));
    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(differenceFromOnePass(pane), "");
}

TEST(TranscriptViewFill, ASliceEndsOnceRenderingItTookItsShareOfAFrame)
{
    Pane pane({});
    settle();
    // Each entry takes a millisecond to render.
    pane.view->setRendering([&pane](const TranscriptRenderer &renderer, QTextDocument &into,
                                    const TranscriptEntry &entry, bool expanded) {
        pane.clock.advance(std::chrono::milliseconds(1));
        renderer.render(into, entry, expanded);
    });
    pane.input.entries = longConversation(400);
    pane.update();
    const std::size_t opened = pane.text().records().size();
    // One turn at a time: a slice goes in at each.
    for (int turn = 0; turn < 100 && pane.text().records().size() == opened; ++turn)
        QApplication::processEvents();
    ASSERT_GT(pane.text().records().size(), opened);
    EXPECT_LE(pane.text().records().size() - opened, 3u);
    ASSERT_TRUE(filledIn(pane));
    EXPECT_EQ(differenceFromOnePass(pane), "");
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
}

TEST(TranscriptViewFill, TheScrollBarShowsOnlyWhereTheTextIsTallerThanThePane)
{
    for (const int height : {500, 20000}) {
        Pane pane({});
        pane.view->resize(900, height);
        settle();
        pane.input.entries = longConversation(60);
        pane.update();
        EXPECT_EQ(pane.bar().isVisible(), height == 500) << height;
        ASSERT_TRUE(filledIn(pane)) << height;
        EXPECT_EQ(pane.bar().isVisible(), height == 500) << height;
        EXPECT_EQ(differenceFromOnePass(pane), "") << height;
    }
}

TEST(TranscriptViewFill, ALongTranscriptEndingInGroupedWorkFillsInAsItsWholeGrouping)
{
    const auto step = [](std::string id, std::string parent) {
        TranscriptEntry entry = made(std::move(id), "Assistant", "A step of the sub-agent.");
        entry.parentToolUseID = std::move(parent);
        return entry;
    };
    const auto question = [](std::string id) {
        TranscriptEntry entry = made(id, "Tool", "");
        entry.tool = TranscriptTool{"AskUserQuestion", JSONValue::makeObject({}), {}, id};
        return entry;
    };
    const auto answer = [](std::string id, std::string to) {
        TranscriptEntry entry = made(std::move(id), "Tool result", "");
        entry.result = TranscriptToolResult{std::move(to), "Blue", false};
        return entry;
    };
    const auto reply = [](std::string id) { return made(std::move(id), "Assistant", "A reply near the end."); };
    // A call whose step comes after the last entries that open the text,
    // one drawn on its own more than those, so that the nearest cut before
    // them is reached across and the one before the call is not.
    TranscriptEntries stepLate{toolCall("early", "explore")};
    for (int index = 0; index < 48; ++index)
        stepLate.push_back(reply("r" + std::to_string(index)));
    stepLate.push_back(step("s9", "early"));
    stepLate.push_back(reply("last"));
    // What follows the long conversation.
    struct Case {
        const char *name;
        TranscriptEntries late;
    };
    const Case cases[] = {
        {"a sub-agent's steps among the last replies",
         {toolCall("agent", "explore"), reply("x1"), step("s1", "agent"), reply("x2"), step("s2", "agent"),
          reply("x3")}},
        {"a question answered among the last replies",
         {question("q1"), reply("x1"), answer("a1", "q1"), reply("x2")}},
        {"a run of calls at the end", {reply("x1"), toolCall("c1", "make"), toolCall("c2", "make test")}},
        {"a question from the start answered at the end", {answer("a0", "q0")}},
        {"a step long after its call, just before the last entries", stepLate},
    };
    // Also long enough for the view to look for where it opens beside the
    // main thread while it renders the last entries.
    for (const int length : {400, 1200}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(length) + " entries");
            TranscriptEntries entries{question("q0")};
            const TranscriptEntries middle = longConversation(length);
            entries.insert(entries.end(), middle.begin(), middle.end());
            entries.insert(entries.end(), c.late.begin(), c.late.end());
            const std::size_t shown = TranscriptGrouping::visibleEntries(entries, {}, false, false).size();
            Pane pane(entries);
            EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
            for (int turn = 0; turn < 2000 && pane.text().records().size() < shown; ++turn)
                QApplication::processEvents();
            ASSERT_EQ(pane.text().records().size(), shown);
            EXPECT_EQ(differenceFromOnePass(pane), "");
            EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
        }
    }
}

TEST(TranscriptViewFill, TheEntriesBeforeALongOpeningGroupInPartsAsTheyDoTogether)
{
    // Entries that group with others far from them, among the early part
    // of a very long conversation: a sub-agent's steps long after its call,
    // a question answered much later, a run of calls, a step and a result
    // that come before their call.
    const auto step = [](std::string id, std::string parent) {
        TranscriptEntry entry = made(std::move(id), "Assistant", "A step of the sub-agent.");
        entry.parentToolUseID = std::move(parent);
        return entry;
    };
    const auto call = [](std::string id, const char *tool) {
        TranscriptEntry entry = made(id, "Tool", "");
        entry.tool = TranscriptTool{tool, JSONValue::makeObject({}), {}, id};
        return entry;
    };
    const auto answer = [](std::string id, std::string to) {
        TranscriptEntry entry = made(std::move(id), "Tool result", "");
        entry.result = TranscriptToolResult{std::move(to), "Blue", false};
        return entry;
    };
    TranscriptEntries entries = longConversation(1600);
    const std::pair<std::size_t, TranscriptEntry> linked[] = {
        {480, call("agent", "Task")},       {520, step("s1", "agent")},        {810, step("s2", "agent")},
        {990, call("q1", "AskUserQuestion")}, {1030, answer("a1", "q1")},       {499, toolCall("c1", "make")},
        {500, toolCall("c2", "make test")}, {501, toolCall("c3", "make lint")}, {1190, step("s0", "late")},
        {1210, call("late", "Task")},       {1290, answer("a2", "q2")},        {1320, call("q2", "AskUserQuestion")},
    };
    for (const auto &[index, entry] : linked)
        entries[index] = entry;
    Pane pane({});
    const FirstPaintWatch watch(pane.text());
    pane.input.entries = entries;
    pane.update();
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    for (int turn = 0; turn < 100 && !watch.records; ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(watch.records.has_value());
    EXPECT_EQ(*watch.records, 24u);
    const std::size_t shown = TranscriptGrouping::visibleEntries(entries, {}, false, false).size();
    for (int turn = 0; turn < 2000 && pane.text().records().size() < shown; ++turn)
        QApplication::processEvents();
    ASSERT_EQ(pane.text().records().size(), shown);
    EXPECT_EQ(differenceFromOnePass(pane), "");
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());

    // What comes next groups with the early entries it belongs to.
    pane.input.entries.push_back(step("s3", "agent"));
    pane.input.entries.push_back(made("late-reply", "Assistant", "A reply after the opening."));
    pane.update();
    EXPECT_EQ(differenceFromOnePass(pane), "");
}

TEST(TranscriptViewFill, TheReadingPositionHoldsWhileTheRestFillsIn)
{
    // The person scrolls up among the last entries, over which the rest
    // fills in, or to the top of the first ones, under which it does.
    for (const char *read : {"Question number 380 ", "Question number 0 "}) {
        const QString words = QString::fromLatin1(read);
        Pane pane(longConversation(400));
        ASSERT_TRUE(filledInTo(pane, words)) << read;
        QTextCursor at(pane.text().document());
        at.setPosition(pane.find(words));
        const int top = pane.text().cursorRect(at).top() + pane.bar().value() - 40;
        pane.text().asPerson([&] { pane.bar().setValue(std::max(0, top)); });
        ASSERT_FALSE(shows(pane, QStringLiteral("Answer number 375:"))) << read;
        const int shownAt = pane.text().cursorRect(at).top();

        ASSERT_TRUE(filledIn(pane)) << read;
        EXPECT_FALSE(pane.text().pinnedToTail) << read;
        at.setPosition(pane.find(words));
        EXPECT_NEAR(pane.text().cursorRect(at).top(), shownAt, 1) << read;
        // From there the person reaches the first question.
        pane.text().asPerson([&] { pane.bar().setValue(0); });
        EXPECT_NE(pane.text().document()->documentLayout()->hitTest(QPointF(300, 40), Qt::FuzzyHit), -1) << read;
    }
}

TEST(TranscriptViewFill, FindAndSelectionCoverTheWholeTextOnceFilledIn)
{
    // Selected among the last entries, before which the text grows, or
    // among the first ones, after which it does.
    for (const char *chosen : {"Answer number 397:", "Answer number 1:"}) {
        const QString words = QString::fromLatin1(chosen);
        Pane pane(longConversation(400));
        ASSERT_TRUE(filledInTo(pane, words)) << chosen;
        pane.select(words);
        ASSERT_TRUE(filledIn(pane)) << chosen;
        // The selection kept its words while the text grew.
        EXPECT_EQ(pane.text().textCursor().selectedText(), words) << chosen;
    }
    Pane pane(longConversation(400));
    ASSERT_TRUE(filledIn(pane));

    pane.view->openFindBar();
    pane.view->findBar().field().setText(QStringLiteral("Question number 0 "));
    EXPECT_TRUE(pane.view->findBar().findNext());
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("Question number 0 "));
    EXPECT_EQ(differenceFromOnePass(pane), "");

    pane.text().selectAll();
    EXPECT_TRUE(pane.text().textCursor().selectedText().contains(QStringLiteral("Question number 0 ")));
}

TEST(TranscriptViewFill, AHistoryReplacedWhileFillingInOpensAgainAtItsEnd)
{
    Pane pane(longConversation(400));
    TranscriptEntries other = longConversation(300);
    for (TranscriptEntry &entry : other) {
        entry.id += "-again";
        entry.text += " Read again.";
    }
    pane.input.entries = other;
    pane.update();
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    ASSERT_TRUE(filledIn(pane));
    EXPECT_TRUE(pane.text().document()->find(QStringLiteral("Question number 398 ")).isNull());
    EXPECT_EQ(pane.text().records().size(), 300u);
    EXPECT_EQ(differenceFromOnePass(pane), "");
}

TEST(TranscriptViewFill, AnEarlierEntryChangedWhileFillingInIsRenderedInPlace)
{
    // One already in the text before the entries still to come, and one of
    // those.
    for (const int changed : {101, 351}) {
        const QString words = QStringLiteral("Answer number %1:").arg(changed);
        Pane pane(longConversation(400));
        pane.text().asPerson([&] { pane.bar().setValue(0); });
        ASSERT_FALSE(pane.text().pinnedToTail);
        if (changed < 200)
            ASSERT_TRUE(filledInTo(pane, words));
        else
            ASSERT_FALSE(shows(pane, words));
        pane.input.entries[std::size_t(changed)].text = "Answer number " + std::to_string(changed) + ", written again.";
        pane.update();
        EXPECT_TRUE(shows(pane, QStringLiteral("Answer number %1, written again.").arg(changed))) << changed;
        ASSERT_TRUE(filledIn(pane)) << changed;
        EXPECT_EQ(differenceFromOnePass(pane), "") << changed;
    }
}

TEST(TranscriptViewFill, AnEntryChangedBetweenASlicesRenderingAndItsPuttingInShowsAsChanged)
{
    // A slice is rendered in one turn and put in in the next: changed after
    // one turn or another of the fill, the entry after the first one still
    // to come is never put in as it was.
    for (int turns = 1; turns <= 6; ++turns) {
        Pane pane(longConversation(400));
        for (int turn = 0; turn < turns; ++turn)
            QApplication::processEvents();
        // The last 24 entries are in the text, and those before them from
        // the first on.
        const std::size_t changed = pane.text().records().size() - 24 + 1;
        pane.input.entries[changed].text = "Written again while the text filled in.";
        pane.update();
        ASSERT_TRUE(filledIn(pane)) << turns;
        EXPECT_EQ(differenceFromOnePass(pane), "") << turns;
    }
}

TEST(TranscriptViewFill, AListCutBackWhileFillingInToEntriesNotYetInShowsThem)
{
    for (const bool following : {true, false}) {
        Pane pane(longConversation(400));
        if (!following)
            pane.text().asPerson([&] { pane.bar().setValue(0); });
        pane.input.entries.resize(following ? 200 : 60);
        pane.update();
        EXPECT_TRUE(pane.text().document()->find(QStringLiteral("Answer number 399:")).isNull()) << following;
        ASSERT_TRUE(filledIn(pane)) << following;
        EXPECT_EQ(differenceFromOnePass(pane), "") << following;
    }
}

} // namespace
} // namespace quorl
