#include "core/processes/cancellation_token.h"
#include "core/processes/process_group.h"
#include "core/quorl_error.h"
#include "support/run_task.h"
#include "support/small_disk.h"
#include "support/wait_until.h"
#include "workspace/workspace_process.h"

#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using CommandRun = WorkspaceProcess::Run;

std::string contents(const fs::path &file)
{
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool portAnswers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

class WorkspaceProcessRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path folder = fs::path(dir.path().toStdString());
    fs::path log = folder / "logs" / "command.log";
    std::map<std::string, std::string> environment{{"PATH", "/usr/bin:/bin"}};

    CommandRun shell(const std::string &script, double timeout, double grace, double stall, CancellationToken cancel = {},
              WorkspaceProcess::GroupAtEnd atEnd = WorkspaceProcess::GroupAtEnd::leave)
    {
        return testing::runTask(WorkspaceProcess::run("/bin/sh", {"-c", script}, folder, environment, log, timeout,
                                                      grace, stall, std::move(cancel), atEnd));
    }
};

TEST_F(WorkspaceProcessRun, RefusesBadLimitsBeforeCreatingTheLog)
{
    struct Case {
        double timeout, grace, stall;
    };
    for (const Case &limits : {Case{0, 1, 1}, Case{1, 1, 0}, Case{1, -0.5, 1}}) {
        try {
            shell("true", limits.timeout, limits.grace, limits.stall);
            FAIL() << "accepted " << limits.timeout << " " << limits.grace << " " << limits.stall;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(),
                      "A command needs a positive timeout, a positive stall period and a grace period of zero or more.");
        }
    }
    CancellationSource source;
    source.cancel();
    EXPECT_THROW(shell("true", 5, 1, 5, source.token()), CancellationError);
    EXPECT_FALSE(fs::exists(log.parent_path()));
}

TEST_F(WorkspaceProcessRun, RunsInTheFolderWithOnlyTheGivenEnvironmentAndAppendsToTheLog)
{
    fs::create_directories(log.parent_path());
    std::ofstream(log) << "earlier\n";
    const CommandRun run = shell("pwd; echo \"$PWD|$PATH|${HOME:-none}\"; echo oops >&2; read line || echo no-input; exit 3",
                          5, 1, 5);
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.timedOut || run.cancelled || run.stalled);
    EXPECT_EQ(run.lastOutput, "no-input");
    // The log ends by saying how the command ended.
    EXPECT_EQ(contents(log), "earlier\n" + folder.string() + "\n" + folder.string()
                                 + "|/usr/bin:/bin|none\noops\nno-input\n\nQuorl: the command ended with exit status 3.\n");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(run.failure(), "exit 3; last output: no-input");
}

// A status of 137 is the same number whether the command chose it or a
// signal ended it; the log says which.
TEST_F(WorkspaceProcessRun, TheLogSaysWhetherASignalEndedTheCommand)
{
    struct Case {
        std::string script;
        int status;
        std::string note;
    };
    const std::vector<Case> cases{
        {"kill -KILL $$", 137, "Quorl: the command was killed by signal 9 (Killed)."},
        {"kill -SEGV $$", 139, "Quorl: the command was killed by signal 11 (Segmentation fault)."},
        {"exit 137", 137, "Quorl: the command ended with exit status 137."},
    };
    for (const Case &ending : cases) {
        fs::remove(log);
        const CommandRun run = shell(ending.script, 5, 1, 5);
        EXPECT_EQ(run.status, ending.status) << ending.script;
        EXPECT_FALSE(run.stopReason()) << ending.script;
        EXPECT_EQ(contents(log), "\n" + ending.note + "\n") << ending.script;
    }
}

// A log on a disk that is full takes nothing, neither the command's output
// nor Quorl's note of how it ended; the command runs to its end all the
// same and is told as it ended.
TEST_F(WorkspaceProcessRun, ALogTheDiskCannotTakeLeavesTheCommandToEndAsItWould)
{
    const testing::SmallDisk disk(log.parent_path(), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A full disk is a small tmpfs, which only root can mount.";
    disk.fill();
    const CommandRun printing = shell("echo a line the disk has no room for; echo done > " + (folder / "ran").string(), 5,
                                      1, 5);
    EXPECT_EQ(printing.status, 0);
    EXPECT_EQ(contents(folder / "ran"), "done\n");
    const CommandRun failing = shell("exit 3", 5, 1, 5);
    EXPECT_EQ(failing.status, 3);
    EXPECT_FALSE(failing.stopReason());
    EXPECT_EQ(contents(log), "");
}

TEST_F(WorkspaceProcessRun, SeesNoDescriptorBeyondTheStandardStreams)
{
    // A descriptor the application opened without close-on-exec.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GT(leaked, 2);
    const CommandRun run = shell("ls /proc/$$/fd", 5, 1, 5);
    ::close(leaked);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(contents(log), "0\n1\n2\n");
}

TEST_F(WorkspaceProcessRun, StopsAtTheTimeoutAndNotesIt)
{
    const CommandRun run = shell("echo started; exec sleep 30", 0.4, 1, 30);
    EXPECT_EQ(run.status, 143);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.cancelled || run.stalled);
    EXPECT_LT(run.duration, 5);
    EXPECT_EQ(run.lastOutput, "started");
    EXPECT_EQ(contents(log), "started\n\nQuorl stopped this command: timed out after 0 s. Its last output: started\n");
    EXPECT_EQ(run.failure(), "exit 143, timed out after 0 s; last output: started");
}

TEST_F(WorkspaceProcessRun, KillsACommandThatIgnoresTheTerminateSignalAndKeepsTheFirstReason)
{
    CancellationSource source;
    // Cancelled after the timeout has passed but before the kill.
    QTimer::singleShot(700, [&source] { source.cancel(); });
    const CommandRun run = shell("trap '' TERM; while :; do sleep 0.05; done", 0.3, 1.2, 30, source.token());
    EXPECT_EQ(run.status, 137);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.cancelled);
    EXPECT_GE(run.duration, 1.4);
}

TEST_F(WorkspaceProcessRun, AGraceOfZeroKillsAtOnce)
{
    const CommandRun run = shell("trap '' TERM; while :; do sleep 0.05; done", 0.3, 0, 30);
    EXPECT_EQ(run.status, 137);
    EXPECT_LT(run.duration, 2);
}

TEST_F(WorkspaceProcessRun, StopsAQuietIdleCommandAsStalled)
{
    const CommandRun run = shell("exec sleep 30", 30, 1, 0.4);
    EXPECT_TRUE(run.stalled);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(contents(log), "\nQuorl stopped this command: stalled: no output, CPU or process change for 0 s. It wrote nothing.\n");
}

TEST_F(WorkspaceProcessRun, OutputKeepsACommandFromStalling)
{
    const CommandRun run = shell("for i in 1 2 3 4 5 6 7 8 9 10; do echo $i; sleep 0.1; done", 30, 1, 0.5);
    EXPECT_FALSE(run.stalled);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lastOutput, "10");
}

TEST_F(WorkspaceProcessRun, CancellingStopsTheGroup)
{
    CancellationSource source;
    QTimer::singleShot(200, [&source] { source.cancel(); });
    const CommandRun run = shell("sleep 30 & sleep 30; wait", 30, 1, 30, source.token());
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(run.stopReason(), "cancelled");
}

// A grandchild listening on a port, as a test server left by a gate's
// command, and the command ending by itself once the server is up.
TEST_F(WorkspaceProcessRun, StopsWhatTheCommandLeftInItsGroupOnlyWhenAsked)
{
    const std::string script =
        "python3 -c 'import os,socket,time\n"
        "s=socket.socket(); s.bind((\"127.0.0.1\",0)); s.listen()\n"
        "print(s.getsockname()[1], os.getpid(), flush=True); time.sleep(60)' > server &\n"
        "while [ ! -s server ]; do sleep 0.05; done";
    environment["PATH"] = ::getenv("PATH");
    for (const auto atEnd : {WorkspaceProcess::GroupAtEnd::stop, WorkspaceProcess::GroupAtEnd::leave}) {
        fs::remove(folder / "server");
        const CommandRun run = shell(script, 30, 1, 30, {}, atEnd);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.timedOut || run.cancelled || run.stalled);
        std::istringstream server(contents(folder / "server"));
        int port = 0;
        pid_t pid = 0;
        ASSERT_TRUE(server >> port >> pid);
        if (atEnd == WorkspaceProcess::GroupAtEnd::stop) {
            EXPECT_FALSE(portAnswers(port));
            continue;
        }
        EXPECT_TRUE(portAnswers(port));
        EXPECT_LT(run.duration, 20);
        ::kill(pid, SIGKILL);
    }
}

TEST_F(WorkspaceProcessRun, StopAllEndsEveryLiveGroupAsCancelled)
{
    WorkspaceProcess::stopAll(2);
    std::vector<CommandRun> runs;
    auto both = [&]() -> QCoro::Task<void> {
        auto first = WorkspaceProcess::run("/bin/sh", {"-c", "sleep 30"}, folder, environment, folder / "a.log", 30,
                                           1, 30);
        auto second = WorkspaceProcess::run("/bin/sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"}, folder,
                                            environment, folder / "b.log", 30, 30, 30);
        QTimer::singleShot(300, [] { WorkspaceProcess::stopAll(0.5); });
        runs.push_back(co_await std::move(first));
        runs.push_back(co_await std::move(second));
    };
    testing::runTask(both());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].cancelled);
    EXPECT_EQ(runs[0].status, 143);
    EXPECT_TRUE(runs[1].cancelled);
    EXPECT_EQ(runs[1].status, 137);
}

// Any program may give itself a name across two lines; one that also
// ignores the terminate signal still goes at the quit.
TEST_F(WorkspaceProcessRun, StopAllKillsAMemberWhoseNameHoldsALineBreak)
{
    environment["PATH"] = ::getenv("PATH");
    const std::string script = "import ctypes, signal, time\n"
                               "ctypes.CDLL(None).prctl(15, b'held\\nname', 0, 0, 0)\n"
                               "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                               "print('named', flush=True)\n"
                               "time.sleep(300)\n";
    pid_t pid = 0;
    std::optional<CommandRun> ended;
    // Its own grace outlasts the test: only the quit's kill can end it. The
    // lambda outlives its coroutine, which reads the captures through it.
    const auto start = [&]() -> QCoro::Task<void> {
        auto command = WorkspaceProcess::run("/usr/bin/env", {"python3", "-c", script}, folder, environment, log, 600,
                                             600, 600, {}, WorkspaceProcess::GroupAtEnd::leave,
                                             [&pid](pid_t started) { pid = started; });
        ended = co_await std::move(command);
    };
    QCoro::Task<void> running = start();
    ASSERT_TRUE(testing::waitUntil([&] { return contents(log).starts_with("named"); })) << contents(log);
    WorkspaceProcess::stopAll(0.3);
    EXPECT_TRUE(testing::waitUntil([&] { return ended.has_value(); })) << "the quit left it running";
    if (!ended) {
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(testing::waitUntil([&] { return ended.has_value(); }));
    }
    EXPECT_TRUE(ended->cancelled);
    EXPECT_EQ(ended->status, 137);
}

TEST_F(WorkspaceProcessRun, StartFailuresNameWhatFailed)
{
    struct Case {
        std::string executable;
        fs::path directory;
        std::string message;
    };
    const std::vector<Case> cases{
        {"/nonexistent/tool", folder, "Could not start /nonexistent/tool: No such file or directory"},
        {"/bin/sh", folder / "missing", "Could not enter " + (folder / "missing").string()
                                            + " for /bin/sh: No such file or directory"},
    };
    for (const Case &failing : cases) {
        try {
            testing::runTask(
                WorkspaceProcess::run(failing.executable, {}, failing.directory, environment, log, 5, 1, 5));
            FAIL() << failing.executable;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), failing.message);
        }
    }
    fs::create_directories(folder / "log-folder");
    try {
        testing::runTask(WorkspaceProcess::run("/bin/true", {}, folder, environment, folder / "log-folder", 5, 1, 5));
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Cannot open the log " + (folder / "log-folder").string() + ": Is a directory");
    }
}

TEST(WorkspaceProcessTexts, LastLineIsTheLastNonBlankLineCutAt200Characters)
{
    QTemporaryDir dir;
    const fs::path log = fs::path(dir.path().toStdString()) / "log";
    const std::string long201(201, 'x');
    struct Case {
        std::optional<std::string> text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, ""},
        {"", ""},
        {"first\n  second \t\n \n\t\n", "second"},
        {"a\r\nb\rc\u2028d\u0085e", "e"},
        {long201 + "\n", std::string(200, 'x') + "…"},
        {std::string(200, 'y'), std::string(200, 'y')},
        {"ok\n\xff\xfe\n", "\uFFFD\uFFFD"},
        {"start\n" + std::string(70'000, 'z'), std::string(200, 'z') + "…"},
    };
    for (const Case &sample : cases) {
        fs::remove(log);
        if (sample.text)
            std::ofstream(log, std::ios::binary) << *sample.text;
        EXPECT_EQ(WorkspaceProcess::lastLine(log), sample.expected) << sample.text.value_or("(missing)");
    }
}

TEST(WorkspaceProcessTexts, MinutesReadsDurations)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0.4, "0 s"},       {45, "45 s"},         {59.6, "1 min"}, {900, "15 min"},
        {3600, "1 h"},      {3630, "1 h 0 min"}, {5400, "1 h 30 min"}, {7200, "2 h"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(CommandRun::minutes(seconds), text) << seconds;
}

TEST(WorkspaceProcessTexts, StopReasonAndFailureFollowTheFlags)
{
    CommandRun run;
    run.status = 1;
    EXPECT_EQ(run.failure(), "exit 1");
    EXPECT_EQ(run.stopReason(), std::nullopt);
    run.stallAfter = 900;
    run.timeout = 3600;
    run.status = 143;
    run.stalled = true;
    run.lastOutput = "waiting";
    EXPECT_EQ(run.failure(), "exit 143, stalled: no output, CPU or process change for 15 min; last output: waiting");
    run.stalled = false;
    run.timedOut = true;
    EXPECT_EQ(run.stopReason(), "timed out after 1 h");
}

} // namespace
} // namespace quorl
