#include "support/wait_until.h"
#include "workspace/terminal_session.h"
#include "workspace/terminal_view.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace quorl {
namespace {

TerminalSession::Environment environment()
{
    return {{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"}, {"TERM", "dumb"},
            {"COLORTERM", "no"}, {"PS1", "$ "}};
}

// A view that keeps what it was fed and, when asked, answers a cursor
// position query in the output as an emulator would.
class FakeView final : public TerminalView {
public:
    FakeView(int columns, int rows, std::string answer = {})
        : m_columns(columns), m_rows(rows), m_answer(std::move(answer))
    {
    }

    void setReceiver(TerminalSession *session) override { m_session = session; }
    void feed(const QByteArray &bytes) override
    {
        fed += bytes;
        ++feeds;
        if (m_session && !m_answer.empty() && bytes.contains("\x1b[6n"))
            m_session->viewInput(*this, QByteArray::fromStdString(m_answer));
        // As an emulator reports a title and a bell it reads in the output.
        if (m_session && bytes.contains("\x1b]0;"))
            m_session->viewTitle(*this, "from " + std::to_string(m_columns));
        if (m_session && bytes.contains('\a'))
            m_session->viewBell(*this);
    }
    int columns() const override { return m_columns; }
    int rows() const override { return m_rows; }

    TerminalSession *receiver() const { return m_session; }
    QByteArray fed;
    int feeds = 0;

private:
    int m_columns;
    int m_rows;
    std::string m_answer;
    TerminalSession *m_session = nullptr;
};

class TerminalSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<TerminalSession> started(std::optional<std::string> command = std::nullopt)
    {
        auto session = std::make_unique<TerminalSession>(folder.path().toStdString(), environment(), command);
        QObject::connect(session.get(), &TerminalSession::output, [this](const QByteArray &bytes) { output += bytes; });
        return session;
    }
    bool printed(const char *text)
    {
        return testing::waitUntil([&] { return output.contains(text); });
    }

    QTemporaryDir folder;
    QByteArray output;
};

TEST_F(TerminalSessionTest, RunsTheCommandInTheAccountsLoginShellWithItsOwnTerminalType)
{
    const auto plain = started();
    EXPECT_EQ(plain->arguments(), (std::vector<std::string>{"/bin/sh", "-l"}));
    EXPECT_EQ(plain->title(), "Terminal");
    plain->stop();

    const auto session = started(std::string("echo \"T=$TERM C=$COLORTERM\"; exit 4"));
    EXPECT_EQ(session->arguments(),
              (std::vector<std::string>{"/bin/sh", "-l", "-i", "-c",
                                        "echo \"T=$TERM C=$COLORTERM\"; exit 4\nexec /bin/sh -l"}));
    ASSERT_TRUE(testing::waitUntil([&] { return !session->running(); }));
    EXPECT_TRUE(output.contains("T=xterm-256color C=truecolor"));
    EXPECT_EQ(session->exitCode(), 4);
    EXPECT_EQ(session->title(), "Exited (4)");
}

TEST_F(TerminalSessionTest, StaysInteractiveAfterTheCommandUntilStopped)
{
    const auto session = started(std::string("true"));
    session->write("echo still-$((40 + 2))\n");
    ASSERT_TRUE(printed("still-42"));
    EXPECT_TRUE(session->running());
    session->stop();
    ASSERT_TRUE(testing::waitUntil([&] { return !session->running(); }));
    session->stop();
    EXPECT_FALSE(session->running()) << "stopping an ended session does nothing";
}

// A view draws a long replay slowly, so a joining view is fed it a piece
// per turn: output that comes meanwhile follows it in order, and only the
// queries of the replay go unanswered.
TEST_F(TerminalSessionTest, AJoiningViewGetsExactlyTheLastFourMebibytesAPieceAtATurn)
{
    const auto session = started(std::string("head -c 5242880 /dev/zero | tr '\\0' x; printf '\\033[6n'; echo done-$((1 + 1))"));
    ASSERT_TRUE(testing::waitUntil([&] { return output.contains("done-2"); }, std::chrono::seconds(60)));
    ASSERT_GT(output.size(), TerminalSession::replayLimit);
    const qsizetype joinedAt = output.size();
    FakeView view(80, 24, "answered-$((1 + 1))\n");
    session->attach(view);
    EXPECT_EQ(view.fed.size(), TerminalSession::catchUpPiece) << "the first piece at once";

    {
        FakeView gone(80, 24);
        session->attach(gone);
        session->detach(gone);
    }
    session->write("printf '\\033[6n'; read -r reply; echo \"got:$reply\"\n");
    ASSERT_TRUE(printed("got:answered-$((1 + 1))")) << "a query that came while the view caught up";
    ASSERT_TRUE(testing::waitUntil([&] { return view.fed.size() == output.size() - joinedAt + TerminalSession::replayLimit; }));
    EXPECT_TRUE(view.fed == output.mid(joinedAt - TerminalSession::replayLimit)) << "in order";
    EXPECT_GT(view.feeds, TerminalSession::replayLimit / TerminalSession::catchUpPiece);
    EXPECT_FALSE(output.contains("answered-2")) << "the replay's query was answered";
    session->detach(view);
    session->stop();
}

TEST_F(TerminalSessionTest, TheActiveViewSetsTheSizeAndAloneAnswersQueries)
{
    const auto session = started();
    FakeView first(120, 40, "first\n");
    FakeView second(90, 30, "second\n");
    session->attach(first);
    session->attach(second);
    EXPECT_EQ(session->activeView(), &first) << "the first to join";
    EXPECT_EQ(session->columns(), 100) << "no view has reported a size yet";

    session->viewInput(second, "stty size\n");
    ASSERT_TRUE(printed("30 90"));
    EXPECT_EQ(session->activeView(), &second);
    session->viewResized(first, 10, 10);
    EXPECT_EQ(session->columns(), 90) << "only the active view sizes the terminal";
    session->viewResized(second, 0, -3);
    EXPECT_EQ(std::pair(session->columns(), session->rows()), std::pair(1, 1));
    session->viewResized(second, 132, 50);

    // A query in the output: both views are fed it, only the active one's
    // answer reaches the shell, which reads it as a typed line.
    {
        FakeView gone(80, 24);
        session->attach(gone);
        session->detach(gone);
    }
    session->write("printf '\\033[6n'; read -r reply; echo \"got:$reply\"\n");
    ASSERT_TRUE(printed("got:second"));
    EXPECT_FALSE(output.contains("got:first"));
    EXPECT_TRUE(first.fed.contains("\x1b[6n"));

    session->detach(second);
    EXPECT_EQ(session->activeView(), &first);
    EXPECT_EQ(second.receiver(), nullptr);
    session->detach(first);
    EXPECT_EQ(session->activeView(), nullptr);
    FakeView third(80, 24);
    session->attach(third);
    EXPECT_EQ(session->activeView(), &third);
    EXPECT_TRUE(third.fed.contains("got:second")) << "the replay";
    session->detach(third);
    EXPECT_TRUE(session->running()) << "views leaving never stop the shell";
    session->stop();
}

TEST_F(TerminalSessionTest, AnExitWithoutAStatusReadsMinusOne)
{
    const auto session = started();
    // The status goes to whoever reaps first: here, not the session.
    const auto pid = static_cast<pid_t>(session->processID());
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(testing::waitUntil([&] { return !session->running(); }));
    EXPECT_EQ(session->exitCode(), std::nullopt);
    EXPECT_EQ(session->title(), "Exited (-1)");
}

TEST_F(TerminalSessionTest, OnlyWebAndMailLinksAreOpened)
{
    const auto session = started();
    std::vector<std::string> opened;
    QObject::connect(session.get(), &TerminalSession::webLinkRequested,
                     [&](const QUrl &url) { opened.push_back("web " + url.toString().toStdString()); });
    QObject::connect(session.get(), &TerminalSession::mailLinkRequested,
                     [&](const QUrl &url) { opened.push_back("mail " + url.toString().toStdString()); });
    for (const char *link : {"https://example.com/a", "http://localhost:3000", "mailto:me@example.com",
                             "HTTPS://example.com", "file:///etc/passwd", "quorl://open", "not a link"})
        session->viewLink(link);
    EXPECT_EQ(opened, (std::vector<std::string>{"web https://example.com/a", "web http://localhost:3000",
                                                "mail mailto:me@example.com"}));
    session->stop();
}

TEST_F(TerminalSessionTest, TheBellRingsOnceForLiveOutputAndTitlesComeFromAnyViewButNotTheReplay)
{
    const auto session = started();
    int bells = 0;
    QObject::connect(session.get(), &TerminalSession::bellRang, [&] { ++bells; });
    FakeView first(80, 24);
    FakeView second(90, 24);
    session->attach(first);
    session->attach(second);

    // Both views ring and name the title; the bell sounds once, the last
    // title named stays.
    session->write("printf '\\033]0;x\\007'; echo rung-$((1 + 1))\n");
    ASSERT_TRUE(printed("rung-2"));
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(session->title(), "from 90");

    session->write("exit 7\n");
    ASSERT_TRUE(testing::waitUntil([&] { return !session->running(); }));
    EXPECT_EQ(session->title(), "Exited (7)");
    // A view joining after the exit is fed the old title and bell again.
    FakeView late(70, 24);
    session->attach(late);
    EXPECT_TRUE(late.fed.contains('\a'));
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(session->title(), "Exited (7)");
    for (FakeView *view : {&first, &second, &late})
        session->detach(*view);
}

TEST(SharedTerminalWindow, CloseRunsTheCallbackOnce)
{
    QTemporaryDir dir;
    auto session = std::make_shared<TerminalSession>(dir.path().toStdString(), environment(), std::string("exit"));
    SharedTerminalWindow window(session, "Terminal");
    int closed = 0;
    window.setOnClose([&] { ++closed; });
    window.show();
    window.close();
    window.close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(window.timesShown(), 1);
}

} // namespace
} // namespace quorl
