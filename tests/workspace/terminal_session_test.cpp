#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorl {
namespace {

TerminalSession::Environment environment()
{
    return {{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"}};
}

TEST(TerminalSession, RunsTheCommandInALoginShellThatCanExitWithIt)
{
    QTemporaryDir dir;
    TerminalSession session(dir.path().toStdString(), environment(), std::string("echo ready; exit 4"));
    QByteArray output;
    QObject::connect(&session, &TerminalSession::output, [&](const QByteArray &bytes) { output += bytes; });
    ASSERT_TRUE(testing::waitUntil([&] { return !session.running(); }));
    EXPECT_EQ(session.exitCode(), 4);
    EXPECT_TRUE(output.contains("ready"));
}

TEST(TerminalSession, StaysInteractiveAfterTheCommandUntilStopped)
{
    QTemporaryDir dir;
    TerminalSession session(dir.path().toStdString(), environment(), std::string("true"));
    QByteArray output;
    QObject::connect(&session, &TerminalSession::output, [&](const QByteArray &bytes) { output += bytes; });
    session.write("echo still-$((40 + 2))\n");
    ASSERT_TRUE(testing::waitUntil([&] { return output.contains("still-42"); }));
    EXPECT_TRUE(session.running());
    session.stop();
    ASSERT_TRUE(testing::waitUntil([&] { return !session.running(); }));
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
