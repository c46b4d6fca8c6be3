#include "core/rpc_child.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quorl {
namespace {

// Large messages (up to 128 MB) arrive in fewer turns of the event loop
// with a wider pipe and a buffer to match.
constexpr int outputPipeSize = 1024 * 1024;
constexpr std::size_t chunkSize = outputPipeSize;

struct Pipe {
    int read = -1;
    int write = -1;
};

// When the application runs with a standard stream closed, a new pipe can
// land on descriptor 0, 1 or 2, and duplicating it onto itself in the child
// would leave it marked close-on-exec. Pipe ends are kept above 2.
int aboveStandardStreams(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    if (moved < 0)
        throw std::system_error(error, std::generic_category(), "Cannot create a pipe for the provider");
    return moved;
}

Pipe makePipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot create a pipe for the provider");
    const int read = aboveStandardStreams(fds[0]);
    const int write = aboveStandardStreams(fds[1]);
    return Pipe{read, write};
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// argv and envp in the form exec wants, kept alive by the strings they
// point into.
class ExecStrings {
public:
    ExecStrings(const std::string &executable, const std::vector<std::string> &arguments,
                const std::map<std::string, std::string> &environment)
    {
        m_arguments.push_back(executable);
        m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
        for (const auto &[name, value] : environment)
            m_environment.push_back(name + "=" + value);
        m_argv = pointers(m_arguments);
        m_envp = pointers(m_environment);
    }
    char **argv() { return m_argv.data(); }
    char **envp() { return m_envp.data(); }

private:
    static std::vector<char *> pointers(std::vector<std::string> &strings)
    {
        std::vector<char *> result;
        for (std::string &text : strings)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
    std::vector<char *> m_argv;
    std::vector<char *> m_envp;
};

// The child starts with every signal at its default and none blocked: the
// application ignores SIGPIPE, and an agent must not inherit that.
class SpawnSettings {
public:
    SpawnSettings(const Pipe &input, const Pipe &output, const Pipe &errors)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_adddup2(&m_actions, input.read, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, output.write, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, errors.write, STDERR_FILENO);
        posix_spawnattr_init(&m_attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&defaults, signal);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    const posix_spawn_file_actions_t *actions() const { return &m_actions; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

int exitStatus(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

void signalGroupOf(pid_t pid, int signal)
{
    // The child leads its own group, so its helpers go with it; a child
    // that moved itself elsewhere is still signalled alone.
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

// Reaps a child whose owner is gone, after the forced kill that was still
// due, so no zombie stays behind and no signal goes to a recycled pid.
void reapInBackground(pid_t pid, int pidfd, std::optional<std::chrono::steady_clock::time_point> killAt)
{
    std::thread([pid, pidfd, killAt] {
        if (killAt) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                *killAt - std::chrono::steady_clock::now());
            pollfd exit{pidfd, POLLIN, 0};
            if (::poll(&exit, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0))) == 0)
                signalGroupOf(pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
    }).detach();
}

} // namespace

RPCChild::RPCChild(const std::string &executable, const std::vector<std::string> &arguments,
                   const std::map<std::string, std::string> &environment, QObject *parent)
    : QObject(parent)
{
    const Pipe input = makePipe();
    const Pipe output = makePipe();
    const Pipe errors = makePipe();
    ExecStrings strings(executable, arguments, environment);
    const int launched = [&] {
        SpawnSettings settings(input, output, errors);
        return posix_spawn(&m_pid, executable.c_str(), settings.actions(), settings.attributes(), strings.argv(),
                           strings.envp());
    }();
    closeQuietly(input.read);
    closeQuietly(output.write);
    closeQuietly(errors.write);
    if (launched != 0) {
        closeQuietly(input.write);
        closeQuietly(output.read);
        closeQuietly(errors.read);
        throw std::system_error(launched, std::generic_category(), "Cannot launch " + executable);
    }
    m_input = input.write;
    m_output = output.read;
    m_errors = errors.read;
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0) {
        const int error = errno;
        signalGroupOf(m_pid, SIGKILL);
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
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &RPCChild::noticeExit);
}

RPCChild::~RPCChild()
{
    closeFd(m_input);
    stopReading();
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    if (m_reaped || m_pidfd < 0) {
        closeFd(m_pidfd);
        return;
    }
    std::optional<std::chrono::steady_clock::time_point> killAt;
    if (m_kill.isActive())
        killAt = m_killDeadline;
    reapInBackground(m_pid, std::exchange(m_pidfd, -1), killAt);
}

int RPCChild::takeInput()
{
    return std::exchange(m_input, -1);
}

void RPCChild::readRemainingOutput()
{
    while (m_output >= 0 && m_outputNotifier && m_outputNotifier->isEnabled()) {
        const ssize_t count = ::read(m_output, m_buffer.data(), m_buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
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
    m_exitNotifier->setEnabled(false);
    m_exitNotifier->deleteLater();
    m_exitNotifier = nullptr;
    closeFd(m_pidfd);
    ExitHandler handler = m_onExit;
    if (handler)
        handler(reaped < 0 ? -1 : exitStatus(status));
}

void RPCChild::terminate(Clock &clock, Duration grace)
{
    if (m_reaped)
        return;
    signalGroup(SIGTERM);
    m_killDeadline = std::chrono::steady_clock::now() + grace;
    m_kill = clock.schedule(grace, [this] { signalGroup(SIGKILL); });
}

void RPCChild::signalGroup(int signal) const
{
    // Until the child is reaped its pid cannot be handed to another process.
    if (!m_reaped)
        signalGroupOf(m_pid, signal);
}

void RPCChild::closeFd(int &fd) const
{
    closeQuietly(std::exchange(fd, -1));
}

} // namespace quorl
