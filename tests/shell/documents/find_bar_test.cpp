#include "platform/watching/inotify_file_watching.h"
#include "shell/documents/native_document.h"
#include "support/manual_clock.h"
#include "support/user_input.h"
#include "widgets/text/text_find_bar.h"
#include "window_kit/text/native_source_editor.h"

#include <QApplication>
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

INSTANTIATE_TEST_SUITE_P(Hosts, FindBarTest, ::testing::Values("document", "editor"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
} // namespace quorl
