#include "conversations/conversation_git_child.h"

#include "core/processes/child_spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

constexpr std::size_t chunkSize = 65'536;
const std::string pipePurpose = "git";

void closeQuietly(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

ConversationGitChild::ConversationGitChild(const std::string &executable, const std::vector<std::string> &arguments,
                                           const std::map<std::string, std::string> &environment)
{
    // Other threads may open descriptors without close-on-exec while this
    // one spawns; none of them reaches git.
    const PipedChild child = spawnPipedChild(executable, arguments, environment, -1, pipePurpose, ChildPlacement{{}, true});
    m_pid = child.pid;
    m_output = child.output;
    m_exit = child.exit;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        const int error = errno;
        signalChildGroup(m_pid, SIGKILL);
        reap();
        closeQuietly(m_output);
        closeQuietly(m_exit);
        throw std::system_error(error, std::generic_category(), "Cannot watch the git process");
    }
}

ConversationGitChild::~ConversationGitChild()
{
    if (!m_reaped && m_pid > 0) {
        signalChildGroup(m_pid, SIGKILL);
        reap();
    }
    closeQuietly(m_output);
    closeQuietly(m_exit);
    closeQuietly(m_wake);
}

ConversationGitChild::Ended ConversationGitChild::collect(std::size_t limit)
{
    Ended ended;
    bool reading = true;
    bool exited = false;
    std::string chunk(chunkSize, '\0');
    // Git is reaped only at the end, so while a helper of its group lives
    // the group id cannot pass to another process.
    while (reading || !exited) {
        if (exited && killed())
            break;
        pollfd watched[3];
        nfds_t count = 0;
        watched[count++] = pollfd{m_wake, POLLIN, 0};
        if (!exited)
            watched[count++] = pollfd{m_exit, POLLIN, 0};
        if (reading)
            watched[count++] = pollfd{m_output, POLLIN, 0};
        const int ready = ::poll(watched, count, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            fail("Cannot wait for git");
        for (nfds_t index = 0; index < count; ++index) {
            if (watched[index].revents == 0)
                continue;
            if (watched[index].fd == m_wake) {
                std::uint64_t signalled = 0;
                [[maybe_unused]] const ssize_t cleared = ::read(m_wake, &signalled, sizeof signalled);
                continue;
            }
            if (watched[index].fd == m_exit) {
                exited = true;
                continue;
            }
            const ssize_t received = ::read(m_output, chunk.data(), chunk.size());
            if (received < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (received < 0)
                fail("Cannot read git's output");
            if (received == 0) {
                reading = false;
                continue;
            }
            ended.output.append(chunk.data(), static_cast<std::size_t>(received));
            if (ended.output.size() > limit) {
                signal(SIGTERM);
                closeQuietly(m_output);
                reading = false;
                ended.overflowed = true;
            }
        }
    }
    ended.status = reap();
    return ended;
}

void ConversationGitChild::signal(int signal)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_reaped)
            return;
        signalChildGroup(m_pid, signal);
        if (signal == SIGKILL)
            m_killed = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

bool ConversationGitChild::killed()
{
    const std::lock_guard lock(m_mutex);
    return m_killed;
}

int ConversationGitChild::reap()
{
    const std::lock_guard lock(m_mutex);
    const int status = reapChild(m_pid);
    m_reaped = true;
    return status;
}

} // namespace quorl
