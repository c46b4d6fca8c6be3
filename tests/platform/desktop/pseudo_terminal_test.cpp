#include "core/quorl_error.h"
#include "platform/desktop/pseudo_terminal.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

PseudoTerminal::Launch shell(const std::string &script, const std::string &cwd)
{
    return {cwd, {{"PATH", "/usr/bin:/bin"}, {"GREETING", "hello"}}, {"/bin/sh", "-c", script}};
}

TEST(PseudoTerminal, RunsInTheFolderWithTheEnvironmentAndReportsTheExit)
{
    QTemporaryDir dir;
    PseudoTerminal terminal(shell("echo \"$GREETING from $(pwd) on $TERM\"; [ -t 0 ] && exit 3", dir.path().toStdString()));
    QByteArray output;
    QObject::connect(&terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) { output += bytes; });
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_EQ(terminal.exitCode(), 3);
    EXPECT_TRUE(output.contains("hello from " + dir.path().toUtf8() + " on xterm-256color")) << output.toStdString();
}

TEST(PseudoTerminal, TakesInputLikeATypedLine)
{
    QTemporaryDir dir;
    PseudoTerminal terminal(shell("read answer; exit \"$answer\"", dir.path().toStdString()));
    bool finished = false;
    QObject::connect(&terminal, &PseudoTerminal::finished, [&] { finished = true; });
    terminal.write("7\n");
    ASSERT_TRUE(testing::waitUntil([&] { return finished; }));
    EXPECT_EQ(terminal.exitCode(), 7);
}

TEST(PseudoTerminal, StopEndsTheForegroundJobAndTheShell)
{
    QTemporaryDir dir;
    PseudoTerminal terminal(shell("sleep 30", dir.path().toStdString()));
    EXPECT_TRUE(testing::waitUntil([&] { return terminal.foregroundProcessGroup() > 1; }));
    terminal.stop();
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_GE(*terminal.exitCode(), 128);
}

TEST(PseudoTerminal, RefusesAFolderThatIsGone)
{
    EXPECT_THROW(PseudoTerminal(shell("true", "/no/such/folder")), QuorlError);
}

TEST(PseudoTerminal, AProgramThatCannotStartExitsWith127)
{
    QTemporaryDir dir;
    PseudoTerminal terminal({dir.path().toStdString(), {{"PATH", "/usr/bin:/bin"}}, {"no-such-program-here"}});
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_EQ(terminal.exitCode(), 127);
}

} // namespace
} // namespace quorl
