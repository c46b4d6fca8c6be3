#include "workspace/git_process.h"

#include "core/processes/child_spawn.h"
#include "core/quorl_error.h"
#include "workspace/workspace_git.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;
const std::string pipePurpose = "git";

void closeQuietly(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
}

} // namespace

GitProcess::GitProcess(const std::vector<std::string> &arguments,
                       const std::map<std::string, std::string> &environment, int errorFile, int inputFile)
{
    const PipedChild child =
        spawnPipedChild("/usr/bin/git", arguments, environment, errorFile, pipePurpose, {}, inputFile);
    m_launched = std::chrono::steady_clock::now();
    m_pid = child.pid;
    m_output = child.output;
    m_exit = child.exit;
}

GitProcess::~GitProcess()
{
    if (!m_reaped && m_pid > 0) {
        signalChildGroup(m_pid, SIGKILL);
        reap();
    }
    closeQuietly(m_output);
    closeQuietly(m_exit);
}

GitProcess::Ended GitProcess::finish(std::chrono::duration<double> timeout, std::chrono::milliseconds grace,
                                     std::size_t limit)
{
    std::string output;
    const int status = stream(timeout, grace, [&output, limit](std::string_view piece) {
        output.append(piece);
        if (output.size() > limit)
            throw QuorlError(WorkspaceGit::outputTooLarge);
    });
    return Ended{std::move(output), status};
}

int GitProcess::stream(std::chrono::duration<double> timeout, std::chrono::milliseconds grace,
                       const OutputSink &sink)
{
    const auto terminateAt = m_launched + std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    const auto killAt = terminateAt + grace;
    enum class Stage { running, terminated, killed } stage = Stage::running;
    bool reading = true;
    bool exited = false;
    std::string chunk(chunkSize, '\0');
    // Git is not reaped before the end, so while any helper of its group
    // lives the group id cannot pass to another process.
    while (reading || !exited) {
        if (exited && stage == Stage::killed)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (stage == Stage::running && now >= terminateAt) {
            signalChildGroup(m_pid, SIGTERM);
            stage = Stage::terminated;
        }
        if (stage == Stage::terminated && now >= killAt) {
            signalChildGroup(m_pid, SIGKILL);
            stage = Stage::killed;
        }
        pollfd watched[2];
        nfds_t count = 0;
        if (reading)
            watched[count++] = pollfd{m_output, POLLIN, 0};
        if (!exited)
            watched[count++] = pollfd{m_exit, POLLIN, 0};
        const int wait = stage == Stage::killed ? -1
            : millisecondsUntil(stage == Stage::running ? terminateAt : killAt);
        const int ready = ::poll(watched, count, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot wait for git");
        for (nfds_t index = 0; index < count; ++index) {
            if (watched[index].revents == 0)
                continue;
            if (watched[index].fd == m_exit) {
                exited = true;
                continue;
            }
            const ssize_t received = ::read(m_output, chunk.data(), chunk.size());
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0) {
                reading = false;
                continue;
            }
            sink(std::string_view(chunk.data(), static_cast<std::size_t>(received)));
        }
    }
    return reap();
}

int GitProcess::reap()
{
    const int status = reapChild(m_pid);
    m_reaped = true;
    return status;
}

} // namespace quorl
