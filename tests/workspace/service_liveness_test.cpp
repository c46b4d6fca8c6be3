#include "workspace/service_liveness.h"

#include "record/setup/service.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// A child in a process group of its own running `script` under sh, with
// SIGTERM ignored when asked, reaped when the test ends.
class Child {
public:
    explicit Child(const char *script, bool ignoreTerm = false, bool ownGroup = true)
    {
        m_pid = fork();
        if (m_pid == 0) {
            if (ownGroup)
                setpgid(0, 0);
            if (ignoreTerm)
                std::signal(SIGTERM, SIG_IGN);
            execl("/bin/sh", "sh", "-c", script, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (ownGroup)
            setpgid(m_pid, m_pid);
    }
    ~Child()
    {
        if (!m_reaped) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    void reap()
    {
        waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

Service serviceWith(std::optional<std::int64_t> pid, std::optional<std::string> ports)
{
    return Service(std::nullopt, std::nullopt, "web", "serve", "/", std::move(ports), std::nullopt, pid, std::nullopt,
                   std::nullopt, unstamped, std::nullopt);
}

TEST(ServiceLivenessTest, AZombieIsDeadAndAProcessOfAnotherUserAlive)
{
    Child running("exec sleep 30");
    EXPECT_TRUE(ServiceLiveness::alive(running.pid()));
    EXPECT_FALSE(ServiceLiveness::zombie(running.pid()));

    Child exited("exit 0");
    ASSERT_TRUE(waitUntil([&] { return ServiceLiveness::zombie(exited.pid()); }));
    EXPECT_FALSE(ServiceLiveness::alive(exited.pid())) << "an exited child not yet reaped";
    exited.reap();
    EXPECT_FALSE(ServiceLiveness::alive(exited.pid()));
    EXPECT_FALSE(ServiceLiveness::alive(0));
    EXPECT_FALSE(ServiceLiveness::alive(-4));

    // pid 1 belongs to root: a process of another user gets EPERM, which
    // counts as alive. Running as root, a child gives up root to ask.
    if (getuid() != 0) {
        EXPECT_TRUE(ServiceLiveness::alive(1));
        return;
    }
    const pid_t asker = fork();
    if (asker == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        errno = 0;
        const bool refused = ::kill(1, 0) != 0 && errno == EPERM;
        _exit(refused && ServiceLiveness::alive(1) ? 0 : 1);
    }
    int status = 0;
    waitpid(asker, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Whether the process has set SIGTERM to be ignored, read from the mask
// the kernel shows for it; a child is only ready for the test once it has.
bool ignoresTerminate(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigIgn:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST(ServiceLivenessTest, AChildIgnoringTerminateIsKilledAfterTwoSeconds)
{
    ManualClock clock;
    Child stubborn("while :; do sleep 1; done", true);
    ASSERT_TRUE(waitUntil([&] { return ignoresTerminate(stubborn.pid()); }));
    bool gone = false;
    bool finished = false;
    auto terminating = [&]() -> QCoro::Task<void> {
        gone = co_await ServiceLiveness::terminate(stubborn.pid(), clock);
        finished = true;
    };
    auto task = terminating();
    for (int wait = 0; wait < 19; ++wait)
        clock.advance(100ms);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(ServiceLiveness::alive(stubborn.pid())) << "SIGTERM is ignored";
    clock.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return !ServiceLiveness::alive(stubborn.pid()); }))
        << "SIGKILL follows the 20th wait";
    clock.advance(100ms);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(gone);
}

// The pid of the background child that the script wrote to the file.
pid_t memberOf(const QString &file)
{
    pid_t member = 0;
    waitUntil([&] {
        QFile written(file);
        if (written.open(QIODevice::ReadOnly))
            member = written.readAll().trimmed().toInt();
        return member > 0;
    });
    return member;
}

TEST(ServiceLivenessTest, TerminateSignalsTheGroupOfALeaderAndNeverQuorlItself)
{
    ManualClock clock;
    QTemporaryDir folder;
    const QString leaderFile = folder.filePath(QStringLiteral("leader"));
    const QString aloneFile = folder.filePath(QStringLiteral("alone"));

    // The leader's background child shares its group and ends with it.
    const std::string leaderScript = "sleep 30 & echo $! > " + leaderFile.toStdString() + "; exec sleep 31";
    Child leader(leaderScript.c_str());
    const pid_t follower = memberOf(leaderFile);
    ASSERT_GT(follower, 0);
    bool gone = false;
    auto terminating = [&]() -> QCoro::Task<void> { gone = co_await ServiceLiveness::terminate(leader.pid(), clock); };
    auto task = terminating();
    ASSERT_TRUE(waitUntil([&] { return !ServiceLiveness::alive(leader.pid()); }));
    clock.advance(100ms);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(waitUntil([&] { return !ServiceLiveness::alive(follower); })) << "the whole group ended";

    // A pid that does not lead a group is signalled alone: its leader
    // lives on.
    const std::string aloneScript = "sleep 30 & echo $! > " + aloneFile.toStdString() + "; exec sleep 31";
    Child group(aloneScript.c_str());
    const pid_t member = memberOf(aloneFile);
    ASSERT_GT(member, 0);
    bool memberGone = false;
    auto alone = [&]() -> QCoro::Task<void> { memberGone = co_await ServiceLiveness::terminate(member, clock); };
    auto second = alone();
    ASSERT_TRUE(waitUntil([&] { return !ServiceLiveness::alive(member); }));
    clock.advance(100ms);
    EXPECT_TRUE(memberGone);
    EXPECT_TRUE(ServiceLiveness::alive(group.pid()));

    // The leader of the test's own group may have ended already (a shell
    // that started the run in the background); a pid that is gone counts
    // as ended and gets no signal either way.
    for (const pid_t own : {getpid(), getpgrp(), pid_t(1)}) {
        if (ServiceLiveness::alive(own)) {
            EXPECT_FALSE(runTask(ServiceLiveness::terminate(own, clock))) << own;
        }
    }
}

TEST(ServiceLivenessTest, ARecordedPidHeldByALaterProcessIsNotToBeSignalled)
{
    Child child("exec sleep 30");
    ASSERT_TRUE(waitUntil([&] { return ServiceLiveness::startTime(child.pid()).has_value(); }));
    const Date started = *ServiceLiveness::startTime(child.pid());
    EXPECT_LT(std::chrono::abs(started - std::chrono::time_point_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now())),
              5s);
    struct Case {
        const char *name;
        std::int64_t pid;
        Date recordedAt;
        ServiceLiveness::Signalling expected;
    };
    const std::vector<Case> cases{
        {"recorded after the process started", child.pid(), started + 10s, ServiceLiveness::Signalling::allowed},
        {"within the second of tolerance", child.pid(), started - 900ms, ServiceLiveness::Signalling::allowed},
        {"recorded before the process started", child.pid(), started - 1h, ServiceLiveness::Signalling::reused},
        {"Quorl itself", getpid(), started + 1h, ServiceLiveness::Signalling::refused},
        {"Quorl's group", getpgrp(), started + 1h, ServiceLiveness::Signalling::refused},
        {"the first process", 1, started + 1h, ServiceLiveness::Signalling::refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceLiveness::signalling(c.pid, c.recordedAt), c.expected) << c.name;
}

// A program's name may hold a line break, and the kernel shows it as it
// is: a later process so named must still read as started after the
// record, or the record's pid would be signalled in it.
TEST(ServiceLivenessTest, AProcessNamedAcrossTwoLinesIsKnownByItsStart)
{
    QTemporaryDir dir;
    const std::string program = dir.path().toStdString() + "/held\nname";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), QString::fromStdString(program)));
    QFile::setPermissions(QString::fromStdString(program), QFile::ReadOwner | QFile::ExeOwner);
    Child child(("exec '" + program + "' 30").c_str());
    const auto named = [&] {
        std::ifstream comm("/proc/" + std::to_string(child.pid()) + "/comm");
        return std::string(std::istreambuf_iterator<char>(comm), {}) == "held\nname\n";
    };
    ASSERT_TRUE(waitUntil(named));
    const std::optional<Date> started = ServiceLiveness::startTime(child.pid());
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(ServiceLiveness::signalling(child.pid(), *started - 1h), ServiceLiveness::Signalling::reused);
    EXPECT_FALSE(ServiceLiveness::zombie(child.pid()));
}

TEST(ServiceLivenessTest, ThePortProbeTriesOnlyTheIPv4Loopback)
{
    QTcpServer ipv4;
    ASSERT_TRUE(ipv4.listen(QHostAddress::LocalHost));
    QTcpServer ipv6;
    const bool hasIPv6 = ipv6.listen(QHostAddress::LocalHostIPv6);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto closedPort = closed.serverPort();
    closed.close();

    const std::string open = std::to_string(ipv4.serverPort());
    EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(std::nullopt, std::to_string(closedPort) + "," + open))),
              true);
    EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(std::nullopt, std::to_string(closedPort)))), false);
    if (hasIPv6) {
        EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(std::nullopt, std::to_string(ipv6.serverPort())))),
                  false);
    }
    EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(std::nullopt, "abc"))), std::nullopt);
    // A pid decides alone: an exited pid is gone even while a port answers.
    Child exited("exit 0");
    exited.reap();
    EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(exited.pid(), open))), false);
    EXPECT_EQ(runTask(ServiceLiveness::probe(serviceWith(0, open))), false);
}

} // namespace
} // namespace quorl::testing
