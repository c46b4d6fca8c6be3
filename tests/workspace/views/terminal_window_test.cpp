#include "app/app_model_fixture.h"
#include "app/model/app_shared.h"
#include "support/user_input.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/markup_shown.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_emulator_view.h"
#include "workspace/views/terminal_pane.h"
#include "workspace/views/terminal_screen.h"
#include "workspace/views/terminal_window.h"
#include "workspace/views/terminal_window_content.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// What the screens of a view show, top to bottom, scroll-back included.
QString shown(const TerminalEmulatorView &view)
{
    const TerminalScreen &screen = view.screen();
    return screen.text(screen.firstLine(), 0, screen.screenTop() + screen.rows() - 1, screen.columns());
}

bool shows(const TerminalEmulatorView &view, const QString &text)
{
    return waitUntil([&] { return shown(view).contains(text); });
}

std::vector<TerminalWindow *> terminalWindows()
{
    std::vector<TerminalWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TerminalWindow *>(widget); window && window->isVisible())
            found.push_back(window);
    return found;
}

class TerminalWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.environment = {{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", fixture.home.string()}};
        fixture.browserDesktop = &desktop;
        root = fixture.makeRoot(false);
        TerminalWindow::presentFor(root->shared());
        root->shared().beep = [this] { ++beeps; };
    }
    void TearDown() override
    {
        for (TerminalWindow *window : terminalWindows())
            window->close();
        for (const auto &session : sessions)
            session->stop();
        waitUntil([&] {
            return std::none_of(sessions.begin(), sessions.end(), [](const auto &session) { return session->running(); });
        });
    }
    std::shared_ptr<TerminalSession> started(const std::optional<std::string> &command)
    {
        sessions.push_back(root->newTerminalSession(fixture.home, fixture.environment, command));
        return sessions.back();
    }
    static void type(QWidget &view, const char *text)
    {
        testing::keyClicks(&view, QString::fromUtf8(text));
        testing::keyClick(&view, Qt::Key_Return);
    }

    AppModelFixture fixture;
    RecordingBrowserDesktop desktop;
    std::unique_ptr<AppModel> root;
    std::vector<std::shared_ptr<TerminalSession>> sessions;
    int beeps = 0;
};

TEST_F(TerminalWindowTest, AWindowShowsTheSessionAndLeavesItRunningWhenClosed)
{
    const auto session = started(std::nullopt);
    root->reopenCodeTerminal(session);
    ASSERT_EQ(terminalWindows().size(), 1u);
    TerminalWindow &window = *terminalWindows().front();
    EXPECT_EQ(window.size(), TerminalWindow::contentSize);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorl — Terminal"));
    ASSERT_TRUE(testing::waitForWindowExposed(&window));
    TerminalWindowContent &content = *window.content();
    TerminalEmulatorView &view = content.pane().view();
    EXPECT_EQ(content.status(), QStringLiteral("Running"));
    EXPECT_TRUE(content.stopButton().isEnabled());
    EXPECT_EQ(session->views(), std::vector<TerminalView *>{&view});

    // Typing reaches the shell, and the pseudo-terminal has the view's size.
    type(view, "echo typed-$((40 + 2)) size=$(stty size)");
    const QString size = QString::number(view.rows()) + u' ' + QString::number(view.columns());
    ASSERT_TRUE(shows(view, QStringLiteral("typed-42 size=") + size));
    EXPECT_EQ(session->columns(), view.columns());
    EXPECT_GT(view.columns(), 80);

    // Pasting uses Ctrl+Shift+V; Ctrl+V goes to the shell as a key.
    QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted-$((6 * 7))"));
    testing::keyClick(&view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    testing::keyClick(&view, Qt::Key_Return);
    ASSERT_TRUE(shows(view, QStringLiteral("pasted-42")));

    // Closing the window lets go of the session without stopping it; a new
    // window replays what the shell printed.
    window.close();
    ASSERT_TRUE(waitUntil([&] { return root->shared().windows.empty(); }));
    EXPECT_TRUE(session->views().empty());
    EXPECT_TRUE(session->running());
    root->reopenCodeTerminal(session);
    ASSERT_EQ(terminalWindows().size(), 1u);
    TerminalEmulatorView &again = terminalWindows().front()->content()->pane().view();
    EXPECT_TRUE(shown(again).contains(QStringLiteral("typed-42")));

    // Stop ends the shell; the bar then shows the exit and Stop is off.
    testing::mouseClick(&terminalWindows().front()->content()->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !session->running(); }));
    EXPECT_TRUE(terminalWindows().front()->content()->status().startsWith(QStringLiteral("Exited (")));
    EXPECT_FALSE(terminalWindows().front()->content()->stopButton().isEnabled());

    // The model closing the window takes the window away.
    root->closeCodeTerminal(session);
    EXPECT_TRUE(waitUntil([] { return terminalWindows().empty(); }));
}

// The shell keeps the keys it reads (Ctrl+U here); the window keeps the
// page keys, its Ctrl+Shift commands and the Ctrl chords that make no byte,
// and Ctrl+Tab and Ctrl+Shift+Tab take the focus out of the terminal.
TEST_F(TerminalWindowTest, TheWindowKeepsItsShortcutsAndCtrlTabLeavesTheTerminal)
{
    const auto session = started(std::nullopt);
    root->reopenCodeTerminal(session);
    TerminalWindow &window = *terminalWindows().front();
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    TerminalEmulatorView &view = window.content()->pane().view();
    QStringList taken;
    const QKeySequence shortcuts[] = {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                      QKeySequence(Qt::CTRL | Qt::Key_Period),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)};
    for (const QKeySequence &keys : shortcuts) {
        auto *action = new QAction(&window);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&taken, keys] { taken << keys.toString(); });
        window.addAction(action);
    }

    view.setFocus();
    testing::keyClick(&view, Qt::Key_1, Qt::ControlModifier);
    testing::keyClick(&view, Qt::Key_Comma, Qt::ControlModifier);
    testing::keyClick(&view, Qt::Key_Period, Qt::ControlModifier);
    testing::keyClick(&view, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(taken, (QStringList{QStringLiteral("Ctrl+1"), QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+."),
                                  QStringLiteral("Ctrl+Shift+T")}));

    testing::keyClicks(&view, QStringLiteral("echo wrong"));
    testing::keyClick(&view, Qt::Key_U, Qt::ControlModifier);
    type(view, "echo right-$((1 + 1))");
    ASSERT_TRUE(shows(view, QStringLiteral("right-2")));
    EXPECT_FALSE(shown(view).contains(QStringLiteral("wrongecho")));

    struct Leave {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Leave leave : {Leave{Qt::Key_Tab, Qt::ControlModifier},
                              Leave{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
        view.setFocus();
        ASSERT_TRUE(view.hasFocus());
        testing::keyClick(&view, leave.key, leave.modifiers);
        EXPECT_FALSE(view.hasFocus()) << leave.key;
        EXPECT_TRUE(window.isAncestorOf(QApplication::focusWidget())) << leave.key;
    }
    view.setFocus();
    type(view, "echo after-$((2 + 2))");
    ASSERT_TRUE(shows(view, QStringLiteral("after-4")));
    EXPECT_FALSE(shown(view).contains(QStringLiteral("[1;5")));
    EXPECT_FALSE(shown(view).contains(QStringLiteral("[1;6Z")));
    EXPECT_FALSE(shown(view).contains(QStringLiteral("^[")));
}

// A folder whose name reads as markup shows as its own characters in the
// bar and in its tooltip.
TEST_F(TerminalWindowTest, AFolderNamedLikeMarkupShowsItsOwnName)
{
    const fs::path folder = fixture.home / "<b>bold</b> <img src=x>";
    fs::create_directories(folder);
    sessions.push_back(root->newTerminalSession(folder, fixture.environment, std::nullopt));
    root->reopenCodeTerminal(sessions.back());
    ASSERT_EQ(terminalWindows().size(), 1u);
    const auto *label = terminalWindows().front()->content()->findChild<QLabel *>(QStringLiteral("folder"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QString::fromStdString(folder.string()));
    EXPECT_EQ(label->toolTip(), QString::fromStdString(folder.string()));
    QWidget &content = *terminalWindows().front()->content();
    EXPECT_EQ(markupShownUnder(content, QString::fromStdString(folder.string())).join(u"; ").toStdString(), "");
}

TEST_F(TerminalWindowTest, LinksAndTheBellReachTheDesktop)
{
    const auto session = started(std::string("printf 'docs https://example.com/guide, mail mailto:dev@example.com "
                                             "file:///etc/passwd\\n'; printf '\\a'; printf 'done\\n'; exec sleep 60"));
    root->reopenCodeTerminal(session);
    TerminalWindow &window = *terminalWindows().front();
    EXPECT_EQ(window.windowTitle(), QString::fromStdString("Quorl — " + session->title()));
    ASSERT_TRUE(testing::waitForWindowExposed(&window));
    TerminalEmulatorView &view = window.content()->pane().view();
    ASSERT_TRUE(shows(view, QStringLiteral("done")));
    EXPECT_EQ(beeps, 1);

    const QString line = view.screen().lineText(view.screen().screenTop());
    const auto click = [&](const char *word, Qt::KeyboardModifiers modifiers) {
        const int column = int(line.indexOf(QString::fromUtf8(word))) + 2;
        const QPoint point(TerminalEmulatorView::inset + column * view.cellSize().width() + 1,
                           TerminalEmulatorView::inset + view.cellSize().height() / 2);
        testing::mouseClick(&view, Qt::LeftButton, modifiers, point);
    };
    click("https", Qt::NoModifier);
    click("file", Qt::ControlModifier);
    click("docs", Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.defaults.empty());

    click("mailto", Qt::ControlModifier);
    click("https", Qt::ControlModifier);
    // The trailing comma belongs to the sentence, not the address.
    ASSERT_TRUE(waitUntil([&] { return desktop.defaults.size() == 2; }));
    EXPECT_EQ(desktop.defaults[0], QUrl(QStringLiteral("mailto:dev@example.com")));
    EXPECT_EQ(desktop.defaults[1], QUrl(QStringLiteral("https://example.com/guide")));

    // A second view shows the same output but rings no second bell, and
    // a view joining later does not ring for the replayed bell.
    TerminalPane second(session);
    EXPECT_EQ(session->views().size(), 2u);
    EXPECT_EQ(beeps, 1);
}

TEST_F(TerminalWindowTest, OnlyTheActiveViewRingsAndReportsItsSize)
{
    const auto session = started(std::nullopt);
    TerminalPane first(session);
    TerminalPane second(session);
    const auto fit = [](TerminalPane &pane, int columns, int rows) {
        const QSize cell = pane.view().cellSize();
        pane.resize(cell.width() * columns + 2 * TerminalEmulatorView::inset,
                    cell.height() * rows + 2 * TerminalEmulatorView::inset);
    };
    fit(first, 50, 10);
    fit(second, 70, 15);
    first.show();
    second.show();
    ASSERT_TRUE(testing::waitForWindowExposed(&second));
    EXPECT_EQ(session->activeView(), &first.view());

    type(second.view(), "printf '\\a'; echo size=$(stty size)");
    ASSERT_TRUE(shows(second.view(), QStringLiteral("size=15 70")));
    ASSERT_TRUE(shows(first.view(), QStringLiteral("size=15 70")));
    EXPECT_EQ(session->activeView(), &second.view());
    EXPECT_EQ(beeps, 1);
    type(first.view(), "echo size=$(stty size)");
    ASSERT_TRUE(shows(second.view(), QStringLiteral("size=10 50")));
}

} // namespace
} // namespace quorl::testing
