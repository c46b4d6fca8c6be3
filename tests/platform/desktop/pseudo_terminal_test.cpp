#include "core/processes/process_group.h"
#include "core/quorl_error.h"
#include "platform/desktop/pseudo_terminal.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

PseudoTerminal::Launch shell(const std::string &script, const std::string &cwd)
{
    return {cwd, {{"PATH", "/usr/bin:/bin"}, {"GREETING", "hello"}}, {"/bin/sh", "-c", script}};
}

// Bash with job control, as a person's terminal runs it: each job in a
// process group of its own, the foreground one holding the terminal.
PseudoTerminal::Launch jobShell(const std::string &script, const std::string &cwd)
{
    return {cwd, {{"PATH", "/usr/bin:/bin"}}, {"/bin/bash", "-c", "set -m; " + script}};
}

// A job the person sent to the background that outlives a hang-up, as
// nohup makes it: a closed terminal window leaves it running.
const std::string backgroundJob = "(trap '' TERM HUP; exec sleep 300) & echo $! > background; ";
const std::string ignoresTheStop = "trap '' TERM HUP; ";

pid_t pidInFile(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// How much output came within one turn of the event loop, read by a
// reader that works in proportion to the output, as a terminal screen
// parses it: a reader slower than the program is what keeps the terminal
// full.
struct OutputPerTurn {
    qsizetype total = 0;
    qsizetype sinceTurn = 0;
    qsizetype mostInOneTurn = 0;
    quint16 parsed = 0;
    QTimer turn;

    OutputPerTurn()
    {
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [this] { sinceTurn = 0; });
        turn.start();
    }

    void take(const QByteArray &bytes, int passes)
    {
        for (int pass = 0; pass < passes; ++pass)
            parsed ^= qChecksum(bytes);
        total += bytes.size();
        sinceTurn += bytes.size();
        mostInOneTurn = std::max(mostInOneTurn, sinceTurn);
    }
};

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

// A program that ignores both the termination and the hang-up outlived the
// stop with its shell, so a service stopped from its terminal ran on,
// holding its port, with nothing left to show or end it.
TEST(PseudoTerminal, StopKillsWhatIgnoresTheTerminationAndTheHangUpOnceTheGraceHasPassed)
{
    struct Case {
        const char *name;
        PseudoTerminal::Launch (*launch)(const std::string &, const std::string &);
        std::string script;
        bool destroyedAtOnce;
    };
    const std::vector<Case> cases = {
        {"in the shell's group", shell, ignoresTheStop + "echo ready; sleep 300", false},
        {"in the shell's group, the terminal gone", shell, ignoresTheStop + "echo ready; sleep 300", true},
        {"a job of its own", jobShell, backgroundJob + ignoresTheStop + "sh -c 'echo ready; exec sleep 300'; exit 3",
            false},
        {"a job of its own, the terminal gone", jobShell,
            backgroundJob + ignoresTheStop + "sh -c 'echo ready; exec sleep 300'; exit 3", true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir dir;
        auto terminal = std::make_unique<PseudoTerminal>(test.launch(test.script, dir.path().toStdString()));
        QByteArray output;
        QObject::connect(terminal.get(), &PseudoTerminal::output, [&](const QByteArray &bytes) { output += bytes; });
        ASSERT_TRUE(
            testing::waitUntil([&] { return output.contains("ready") && terminal->foregroundProcessGroup() > 1; }));
        const pid_t shellGroup = terminal->processID();
        const pid_t foreground = terminal->foregroundProcessGroup();
        const pid_t background = pidInFile(dir, QStringLiteral("background"));
        EXPECT_EQ(foreground != shellGroup, test.launch == jobShell);

        terminal->stop();
        if (test.destroyedAtOnce)
            terminal.reset();
        EXPECT_TRUE(testing::waitUntil(
            [&] { return livingGroupMembers(shellGroup).empty() && livingGroupMembers(foreground).empty(); }));
        for (const pid_t group : {shellGroup, foreground})
            if (!livingGroupMembers(group).empty())
                ::kill(-group, SIGKILL);
        if (terminal) {
            ASSERT_TRUE(testing::waitUntil([&] { return !terminal->running(); }));
            EXPECT_EQ(terminal->exitCode(), 128 + SIGKILL);
        }
        if (background > 0) {
            EXPECT_FALSE(livingGroupMembers(background).empty()) << "a job in the background is left running";
            ::kill(background, SIGKILL);
        }
    }
}

// A program that ends on the stop has nothing more sent to it or to the
// jobs it left in the background, though the grace runs out.
TEST(PseudoTerminal, StopLeavesAloneWhatEndsAtOnceAndTheJobsInTheBackground)
{
    for (const bool destroyedAtOnce : {false, true}) {
        SCOPED_TRACE(destroyedAtOnce ? "the terminal gone" : "the terminal kept");
        QTemporaryDir dir;
        auto ending = std::make_unique<PseudoTerminal>(
            jobShell(backgroundJob + "echo ready; sleep 300; exit 3", dir.path().toStdString()));
        // Stopped after the first, this one is killed once the first's grace
        // has passed too.
        PseudoTerminal ignoring(shell(ignoresTheStop + "echo ready; sleep 300", dir.path().toStdString()));
        QByteArray output;
        for (PseudoTerminal *terminal : {ending.get(), &ignoring})
            QObject::connect(terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) { output += bytes; });
        ASSERT_TRUE(testing::waitUntil(
            [&] { return output.count("ready") == 2 && ending->foregroundProcessGroup() != ending->processID(); }));
        const pid_t endingGroup = ending->processID();
        const pid_t background = pidInFile(dir, QStringLiteral("background"));
        ASSERT_GT(background, 0);

        ending->stop();
        if (destroyedAtOnce)
            ending.reset();
        ignoring.stop();
        EXPECT_TRUE(testing::waitUntil([&] { return !ignoring.running(); }));
        EXPECT_TRUE(livingGroupMembers(endingGroup).empty());
        if (ending) {
            EXPECT_FALSE(ending->running());
            // The shell ends on the hang-up, or on its own exit when the
            // termination ended its job first; never by the kill.
            const std::optional<int> code = ending->exitCode();
            EXPECT_TRUE(code == 128 + SIGHUP || code == 3) << code.value_or(-1);
        }
        EXPECT_FALSE(livingGroupMembers(background).empty()) << "a job in the background is left running";
        ::kill(background, SIGKILL);
    }
}

// A shell that is still reading its start-up files drops a hang-up that
// comes then (bash does), as this one ignores it: stopping a terminal just
// opened left its shell running for good.
TEST(PseudoTerminal, StopEndsAShellThatLetsTheHangUpSignalPass)
{
    QTemporaryDir dir;
    PseudoTerminal terminal(shell("trap '' HUP TERM; echo ready; read line; exit 4", dir.path().toStdString()));
    QByteArray output;
    QObject::connect(&terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) { output += bytes; });
    ASSERT_TRUE(testing::waitUntil([&] { return output.contains("ready"); }));
    terminal.stop();
    terminal.stop();
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_EQ(terminal.exitCode(), 4);
    terminal.write("too late\n");
    terminal.resize(90, 30);
    EXPECT_EQ(terminal.foregroundProcessGroup(), 0);
}

// A program that prints without end fills the terminal as fast as it is
// read: the output must come in turns of the event loop, or the window
// freezes for as long as the program prints.
TEST(PseudoTerminal, AFloodOfOutputLeavesTheEventLoopTurning)
{
    QTemporaryDir dir;
    // Four writers, so that one the system sets aside leaves the terminal full.
    PseudoTerminal terminal(shell("yes flood & yes flood & yes flood & exec yes flood", dir.path().toStdString()));
    constexpr qsizetype enough = 1024 * 1024;
    OutputPerTurn reader;
    QObject::connect(&terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) {
        reader.take(bytes, 32);
        // Without a turn of the loop the test's own wait could not end it.
        if (reader.sinceTurn >= enough)
            terminal.stop();
    });
    EXPECT_TRUE(testing::waitUntil([&] { return reader.total >= enough || !terminal.running(); }));
    EXPECT_LT(reader.mostInOneTurn, 256 * 1024);
    terminal.stop();
    EXPECT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
}

// The shell has ended, but what it started in the background ignores the
// hang-up and prints on: reading until nothing is left after the end never
// ended, so the window froze as long as the leftover printed.
TEST(PseudoTerminal, OutputLeftPrintingByAnEndedShellLeavesTheEventLoopTurning)
{
    QTemporaryDir dir;
    PseudoTerminal terminal(shell("trap '' HUP; yes left & yes left & yes left & yes left & sleep 0.3; exit 5",
                                  dir.path().toStdString()));
    // The leftovers stay in the shell's group after it is reaped.
    const pid_t group = terminal.processID();
    constexpr qsizetype enough = 4 * 1024 * 1024;
    OutputPerTurn reader;
    QObject::connect(&terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) {
        // As slow as a screen that draws it: the leftovers keep the
        // terminal full.
        reader.take(bytes, 256);
        // Without a turn of the loop the test's own wait could not end it.
        if (reader.sinceTurn >= enough)
            ::kill(-group, SIGKILL);
    });
    EXPECT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_EQ(terminal.exitCode(), 5);
    EXPECT_LT(reader.mostInOneTurn, 2 * 1024 * 1024);
    ::kill(-group, SIGKILL);
}

// A paste the program does not read yet (a server in the foreground, a
// program stopped for a moment) fills the terminal's input after a few
// kilobytes: writing until it was all taken froze the window for as long as
// the program did not read, and no Ctrl+C could be typed to end it.
TEST(PseudoTerminal, InputTheProgramDoesNotReadYetLeavesTheEventLoopTurning)
{
    QTemporaryDir dir;
    constexpr int size = 1024 * 1024;
    PseudoTerminal terminal(shell("stty raw -echo; echo ready; kill -STOP $$; head -c " + std::to_string(size)
            + " > pasted; head -c 5 > after; exit 6",
        dir.path().toStdString()));
    QByteArray output;
    QObject::connect(&terminal, &PseudoTerminal::output, [&](const QByteArray &bytes) { output += bytes; });
    ASSERT_TRUE(testing::waitUntil([&] { return output.contains("ready"); }));
    const pid_t program = terminal.processID();
    ASSERT_TRUE(testing::waitUntil([&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ");
    }));

    std::string pasted;
    for (int line = 0; int(pasted.size()) < size; ++line)
        pasted += "line " + std::to_string(line) + " of the paste\n";
    pasted.resize(size);
    // A write that holds the thread holds it for good (the terminal stays
    // full even once the program is gone), so the test ends there.
    std::mutex mutex;
    std::condition_variable written;
    bool returned = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!written.wait_for(lock, std::chrono::seconds(20), [&] { return returned; })) {
            std::fputs("The write waited for the program to read.\n", stderr);
            std::abort();
        }
    });
    terminal.write(pasted);
    {
        const std::lock_guard lock(mutex);
        returned = true;
    }
    written.notify_one();
    watch.join();
    // Answers to a program that asks without end and never reads them are
    // not kept without end: past a limit far above any paste, input waits
    // no more.
    terminal.write(std::string(8 * 1024 * 1024, 'q'));
    terminal.write("after");

    ::kill(program, SIGCONT);
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal.running(); }));
    EXPECT_EQ(terminal.exitCode(), 6);
    QFile got(dir.filePath(QStringLiteral("pasted")));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll() == QByteArray::fromStdString(pasted)) << "The paste came out of order or cut short.";
    QFile after(dir.filePath(QStringLiteral("after")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("after"));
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
