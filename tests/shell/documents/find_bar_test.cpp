#include "platform/watching/inotify_file_watching.h"
#include "shell/documents/native_document.h"
#include "support/manual_clock.h"
#include "support/user_input.h"
#include "widgets/text/text_find_bar.h"
#include "window_kit/text/native_source_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

const QString sample = u"one two\none three\none"_s;
// Where "one" stands in `sample`.
constexpr int first = 0, second = 8, third = 18;

// The document window and the source editor, each with its text view and
// find bar, shown in an active window so focus and shortcuts behave as for
// a person.
struct Host {
    QString name;
    std::unique_ptr<QWidget> window;
    PlainTextView *text = nullptr;
    TextFindBar *bar = nullptr;
};

class FindBarTest : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    InotifyFileWatching watching;
    testing::ManualClock clock;
    QString bound = sample;
    Host host;

    void SetUp() override
    {
        host.name = QString::fromLatin1(GetParam());
        if (host.name == u"document"_s) {
            const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "notes.txt";
            std::ofstream(file, std::ios::binary) << sample.toStdString();
            auto document = std::make_unique<NativeDocument>(file, sample.toUtf8(),
                                                             NativeDocument::Services{watching, clock, {}, {}, {}, {}});
            host.text = document->textView();
            host.bar = &document->findBar();
            host.window = std::move(document);
        } else {
            auto editor = std::make_unique<NativeSourceEditor>(Binding<QString>::to(bound), u"Text"_s, true);
            host.text = editor->textView();
            host.bar = &editor->findBar();
            host.window = std::move(editor);
        }
        host.window->resize(600, 400);
        host.window->show();
        host.window->activateWindow();
        ASSERT_TRUE(testing::waitForWindowActive(host.window.get()));
        host.text->setFocus();
        host.text->moveCursor(QTextCursor::Start);
    }

    std::pair<int, int> selection() const
    {
        const QTextCursor cursor = host.text->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        testing::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_P(FindBarTest, FindOpensTheBarAndEscapeClosesItAndReturnsFocus)
{
    EXPECT_FALSE(host.bar->isOpen());
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(host.bar->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), &host.bar->field());

    press(Qt::Key_Escape);
    EXPECT_FALSE(host.bar->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), host.text);
}

TEST_P(FindBarTest, TypingSelectsTheNextMatchAndBothDirectionsWrap)
{
    host.text->moveCursor(QTextCursor::Down);
    press(Qt::Key_F, Qt::ControlModifier);
    testing::keyClicks(&host.bar->field(), u"one"_s);
    EXPECT_EQ(selection(), std::pair(second, second + 3));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int start;
    };
    // Return and Shift+Return in the field, past either end.
    const Step steps[] = {
        {Qt::Key_Return, {}, third},
        {Qt::Key_Return, {}, first},
        {Qt::Key_Return, Qt::ShiftModifier, third},
        {Qt::Key_Return, Qt::ShiftModifier, second},
    };
    for (const Step &step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(selection(), std::pair(step.start, step.start + 3)) << step.key << " " << step.start;
    }
    EXPECT_EQ(host.bar->field().text(), u"one"_s);
    EXPECT_FALSE(host.bar->showsNotFound());
}

TEST_P(FindBarTest, FindNextAndPreviousWorkFromTheTextAfterTheBarCloses)
{
    press(Qt::Key_F, Qt::ControlModifier);
    testing::keyClicks(&host.bar->field(), u"one"_s);
    press(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), host.text);
    EXPECT_EQ(selection(), std::pair(first, first + 3));

    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selection(), std::pair(second, second + 3));
    EXPECT_EQ(QApplication::focusWidget(), host.text);
    press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::pair(third, third + 3));
}

TEST_P(FindBarTest, FindNextWithNoTermAsksForOne)
{
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(host.bar->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), &host.bar->field());
    EXPECT_EQ(selection(), std::pair(0, 0));
}

TEST_P(FindBarTest, ATermThatIsNowhereSaysSoAndLeavesTheSelection)
{
    press(Qt::Key_F, Qt::ControlModifier);
    testing::keyClicks(&host.bar->field(), u"two"_s);
    const auto found = selection();
    EXPECT_EQ(found, std::pair(4, 7));
    EXPECT_FALSE(host.bar->showsNotFound());

    testing::keyClicks(&host.bar->field(), u"x"_s);
    EXPECT_TRUE(host.bar->showsNotFound());
    EXPECT_EQ(selection(), found);
    press(Qt::Key_Return);
    EXPECT_TRUE(host.bar->showsNotFound());
    EXPECT_EQ(selection(), found);

    press(Qt::Key_Backspace);
    EXPECT_FALSE(host.bar->showsNotFound());
    EXPECT_EQ(selection(), found);
}

TEST_P(FindBarTest, ATermPastedAsItWasCopiedIsFoundAsTheTextShowsIt)
{
    press(Qt::Key_F, Qt::ControlModifier);
    struct Case {
        QString term;
        std::pair<int, int> found;
    };
    // Over lines as the text's own copy gives them, or another system's;
    // a no-break space from a web page as the space the text holds.
    const Case cases[] = {
        {u"two\none"_s, {4, 11}},
        {u"TWO\r\nONE"_s, {4, 11}},
        {u"\none"_s, {7, 11}},
        {u"two\none three\none"_s, {4, 21}},
        {u"one\u00a0two"_s, {0, 7}},
        {u"two\nthree"_s, {0, 0}},
    };
    for (const Case &pasted : cases) {
        host.text->moveCursor(QTextCursor::Start);
        QApplication::clipboard()->setText(pasted.term);
        host.bar->field().selectAll();
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(host.bar->field().text(), pasted.term);
        EXPECT_EQ(selection(), pasted.found) << pasted.term.toStdString();
        EXPECT_EQ(host.bar->showsNotFound(), pasted.found == std::pair(0, 0)) << pasted.term.toStdString();
    }
    // And backward, from past its end.
    host.text->moveCursor(QTextCursor::End);
    host.bar->field().setText(u"three\none"_s);
    EXPECT_TRUE(host.bar->findPrevious());
    EXPECT_EQ(selection(), std::pair(12, 21));
}

// Looking through a long text, the find bar reads a part of it at each turn
// of the event loop; a keystroke that read it whole held the window for as
// long as the text was long.
TEST(LongTextFindBar, AKeystrokeReadsAPartOfTheTextAndTheRestFollowsOnLaterTurns)
{
    QString text;
    while (text.size() < 1'500'000)
        text += u"The agent read the file and changed the function so that it returns early.\n"_s;
    const int far = int(text.size());
    text += u"quill"_s;
    NativeSourceEditor editor(Binding<QString>::to(text), u"Text"_s, true);
    editor.resize(600, 400);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&editor));
    PlainTextView &view = *editor.textView();
    TextFindBar &bar = editor.findBar();
    view.setFocus();
    view.moveCursor(QTextCursor::Start);
    testing::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), &bar.field());

    const auto selected = [&view] { return std::pair(view.textCursor().selectionStart(), view.textCursor().selectionEnd()); };
    // Turns of the event loop until `done`, a bounded number of them.
    const auto turnsUntil = [](const auto &done) {
        int turns = 0;
        while (!done() && turns < 10'000) {
            QCoreApplication::processEvents();
            ++turns;
        }
        return turns;
    };

    testing::keyClicks(&bar.field(), u"quill"_s);
    EXPECT_EQ(selected(), std::pair(0, 0));
    EXPECT_GT(turnsUntil([&] { return selected() != std::pair(0, 0); }), 1);
    EXPECT_EQ(selected(), std::pair(far, far + 5));

    // A term that is nowhere is said so once the whole text was read.
    testing::keyClicks(&bar.field(), u"x"_s);
    EXPECT_FALSE(bar.showsNotFound());
    EXPECT_GT(turnsUntil([&] { return bar.showsNotFound(); }), 1);
    EXPECT_EQ(selected(), std::pair(far, far + 5));

    // What is typed meanwhile takes the place of the term looked for.
    testing::keyClick(&bar.field(), Qt::Key_Backspace);
    EXPECT_FALSE(bar.showsNotFound());
    testing::keyClicks(&bar.field(), u"x"_s);
    testing::keyClick(&bar.field(), Qt::Key_Backspace);
    turnsUntil([] { return false; });
    EXPECT_FALSE(bar.showsNotFound());
    EXPECT_EQ(selected(), std::pair(far, far + 5));
}

INSTANTIATE_TEST_SUITE_P(Hosts, FindBarTest, ::testing::Values("document", "editor"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
} // namespace quorl
