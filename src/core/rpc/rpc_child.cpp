#include "core/rpc/rpc_child.h"

#include "core/processes/background_reaping.h"
#include "core/processes/child_spawn.h"
#include "core/processes/process_group.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

// Large messages (up to 128 MB) arrive in fewer turns of the event loop
// with a wider pipe and a buffer to match.
constexpr int outputPipeSize = 1024 * 1024;
constexpr std::size_t chunkSize = outputPipeSize;

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

const std::string pipePurpose = "the provider";

// How long a killed child is given to be reapable; one stuck in the kernel
// is left to the background reaper instead.
constexpr auto killedExitWait = std::chrono::seconds(1);

} // namespace

RPCChild::RPCChild(Clock &clock, Duration grace, const std::string &executable,
                   const std::vector<std::string> &arguments, const std::map<std::string, std::string> &environment,
                   QObject *parent)
    : QObject(parent), m_clock(clock), m_grace(grace)
{
    const ChildPipe input = makeChildPipe(pipePurpose);
    const ChildPipe output = makeChildPipe(pipePurpose);
    const ChildPipe errors = makeChildPipe(pipePurpose);
    try {
        m_pid = spawnChild(executable, arguments, environment, ChildStreams{input.read, output.write, errors.write});
    } catch (...) {
        for (int fd : {input.read, input.write, output.read, output.write, errors.read, errors.write})
            closeQuietly(fd);
        throw;
    }
    closeQuietly(input.read);
    closeQuietly(output.write);
    closeQuietly(errors.write);
    m_input = input.write;
    m_output = output.read;
    m_errors = errors.read;
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0) {
        const int error = errno;
        signalChildGroup(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_reaped = true;
        closeFd(m_input);
        closeFd(m_output);
        closeFd(m_errors);
        throw std::system_error(error, std::generic_category(), "Cannot watch the provider process");
    }
    fcntl(m_output, F_SETFL, fcntl(m_output, F_GETFL) | O_NONBLOCK);
    fcntl(m_output, F_SETPIPE_SZ, outputPipeSize);
    m_buffer.resize(chunkSize);
    fcntl(m_errors, F_SETFL, fcntl(m_errors, F_GETFL) | O_NONBLOCK);

    m_outputNotifier = new QSocketNotifier(m_output, QSocketNotifier::Read, this);
    connect(m_outputNotifier, &QSocketNotifier::activated, this, &RPCChild::readOutput);
    m_errorNotifier = new QSocketNotifier(m_errors, QSocketNotifier::Read, this);
    connect(m_errorNotifier, &QSocketNotifier::activated, this, &RPCChild::drainErrors);
    m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &RPCChild::leaderEnded);
}

RPCChild::~RPCChild()
{
    closeFd(m_input);
    stopReading();
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    stopWatchingMembers();
    if (m_reaped || m_pidfd < 0) {
        closeFd(m_pidfd);
        return;
    }
    std::optional<DueKill> kill;
    if (m_kill.isActive())
        kill = DueKill{m_killDeadline};
    reapInBackground(m_pid, std::exchange(m_pidfd, -1), kill);
}

int RPCChild::takeInput()
{
    return std::exchange(m_input, -1);
}

void RPCChild::readRemainingOutput()
{
    // Only what the pipe holds now, which is all the child wrote before it
    // ended: a process it left behind may hold its output open and write
    // without end, and reading on until the pipe is empty would then never
    // return to the event loop.
    int held = 0;
    if (m_output < 0 || ::ioctl(m_output, FIONREAD, &held) < 0)
        return;
    std::size_t left = static_cast<std::size_t>(held);
    while (left > 0 && m_output >= 0 && m_outputNotifier && m_outputNotifier->isEnabled()) {
        const ssize_t count = ::read(m_output, m_buffer.data(), std::min(m_buffer.size(), left));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count <= 0) {
            stopReading();
            return;
        }
        left -= static_cast<std::size_t>(count);
        OutputHandler handler = m_onOutput;
        if (handler)
            handler(std::string_view(m_buffer.data(), static_cast<std::size_t>(count)));
    }
}

void RPCChild::readOutput()
{
    ssize_t count;
    do {
        count = ::read(m_output, m_buffer.data(), m_buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0 && errno == EAGAIN)
        return;
    if (count <= 0) {
        stopReading();
        return;
    }
    OutputHandler handler = m_onOutput;
    if (handler)
        handler(std::string_view(m_buffer.data(), static_cast<std::size_t>(count)));
}

void RPCChild::drainErrors()
{
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t count = ::read(m_errors, buffer.data(), buffer.size());
        if (count > 0 || (count < 0 && errno == EINTR))
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        m_errorNotifier->setEnabled(false);
        m_errorNotifier->deleteLater();
        m_errorNotifier = nullptr;
        closeFd(m_errors);
        return;
    }
}

void RPCChild::stopReading()
{
    // Notifiers may be inside their own activation here, so they are
    // disabled now and deleted later.
    for (QSocketNotifier **notifier : {&m_outputNotifier, &m_errorNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    closeFd(m_output);
    closeFd(m_errors);
}

void RPCChild::leaderEnded()
{
    // What the child started would run on without it, still working for a
    // conversation whose connection is started again in its place, or
    // writing into the same files as the child started then. So the group
    // ends before the end is told, whether Quorl ended the child or it
    // ended by itself; left unreaped meanwhile, the leader keeps naming the
    // group, whose pid could otherwise go to another process.
    if (livingGroupMembers(m_pid).empty()) {
        noticeExit();
        return;
    }
    m_leaderEnded = true;
    m_exitNotifier->setEnabled(false);
    terminate();
    watchMembers();
}

void RPCChild::watchMembers()
{
    for (pid_t member : livingGroupMembers(m_pid)) {
        if (m_members.contains(member))
            continue;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, member, 0));
        // One that went since the look needs no watch.
        if (pidfd < 0)
            continue;
        auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, member] { memberEnded(member); });
        m_members.emplace(member, WatchedMember{pidfd, notifier});
    }
    if (m_members.empty())
        noticeExit();
}

void RPCChild::memberEnded(pid_t member)
{
    const auto found = m_members.find(member);
    if (found == m_members.end())
        return;
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    closeQuietly(found->second.pidfd);
    m_members.erase(found);
    // A member may have started another before it ended.
    if (m_members.empty())
        watchMembers();
}

void RPCChild::stopWatchingMembers()
{
    for (auto &[member, watched] : std::exchange(m_members, {})) {
        watched.notifier->setEnabled(false);
        watched.notifier->deleteLater();
        closeQuietly(watched.pidfd);
    }
}

void RPCChild::noticeExit()
{
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(m_pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return;
    m_reaped = true;
    m_kill.cancel();
    stopWatchingMembers();
    m_exitNotifier->setEnabled(false);
    m_exitNotifier->deleteLater();
    m_exitNotifier = nullptr;
    closeFd(m_pidfd);
    ExitHandler handler = m_onExit;
    if (handler)
        handler(reaped < 0 ? -1 : childExitStatus(status));
}

void RPCChild::terminate()
{
    if (m_reaped || m_kill.isActive())
        return;
    signalGroup(SIGTERM);
    m_killDeadline = std::chrono::steady_clock::now() + m_grace;
    m_kill = m_clock.schedule(m_grace, [this] {
        // No kill is due any more: the leader's end that this kill brings
        // is then reaped at once rather than kept for a kill to come.
        m_kill.cancel();
        signalGroup(SIGKILL);
        if (m_leaderEnded)
            noticeExit();
    });
}

void RPCChild::endBy(std::chrono::steady_clock::time_point deadline)
{
    if (m_reaped || m_pidfd < 0)
        return;
    const auto waitUntilExit = [this](std::chrono::steady_clock::time_point until) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd exit{m_pidfd, POLLIN, 0};
            const int ready = ::poll(&exit, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
            if (ready >= 0 || errno != EINTR)
                return;
        }
    };
    waitUntilExit(deadline);
    // The leader is not reaped yet, so its group id still names only its
    // own group; what it started and left behind goes with it.
    signalGroup(SIGKILL);
    waitUntilExit(std::chrono::steady_clock::now() + killedExitWait);
    noticeExit();
}

void RPCChild::signalGroup(int signal) const
{
    // Until the child is reaped its pid cannot be handed to another process.
    if (!m_reaped)
        signalChildGroup(m_pid, signal);
}

void RPCChild::closeFd(int &fd) const
{
    closeQuietly(std::exchange(fd, -1));
}

} // namespace quorl
