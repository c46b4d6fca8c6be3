#include "core/processes/child_spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

// When the application runs with a standard stream closed, a new pipe can
// land on descriptor 0, 1 or 2, and duplicating it onto itself in the child
// would leave it marked close-on-exec. Pipe ends are kept above 2.
int aboveStandardStreams(int fd, const std::string &purpose)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    if (moved < 0)
        throw std::system_error(error, std::generic_category(), "Cannot create a pipe for " + purpose);
    return moved;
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

class SpawnSettings {
public:
    SpawnSettings(const ChildStreams &streams, const ChildPlacement &placement)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_adddup2(&m_actions, streams.input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, streams.output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, streams.errors, STDERR_FILENO);
        if (!placement.directory.empty())
            posix_spawn_file_actions_addchdir_np(&m_actions, placement.directory.c_str());
        if (placement.closeOtherDescriptors)
            posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        posix_spawnattr_init(&m_attributes);
        // Only ignored signals survive an exec; the set names them all so
        // none the application ignores (SIGPIPE among them) reaches a child.
        sigset_t defaults;
        sigfillset(&defaults);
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
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;
    const posix_spawn_file_actions_t *actions() const { return &m_actions; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

ChildPipe makeChildPipe(const std::string &purpose)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot create a pipe for " + purpose);
    const int read = aboveStandardStreams(fds[0], purpose);
    try {
        return ChildPipe{read, aboveStandardStreams(fds[1], purpose)};
    } catch (...) {
        ::close(read);
        throw;
    }
}

pid_t spawnChild(const std::string &executable, const std::vector<std::string> &arguments,
                 const std::map<std::string, std::string> &environment, const ChildStreams &streams,
                 const ChildPlacement &placement)
{
    ExecStrings strings(executable, arguments, environment);
    SpawnSettings settings(streams, placement);
    pid_t pid = -1;
    const int launched =
        posix_spawn(&pid, executable.c_str(), settings.actions(), settings.attributes(), strings.argv(), strings.envp());
    if (launched != 0)
        throw std::system_error(launched, std::generic_category(), "Cannot launch " + executable);
    return pid;
}

PipedChild spawnPipedChild(const std::string &executable, const std::vector<std::string> &arguments,
                           const std::map<std::string, std::string> &environment, int errors,
                           const std::string &purpose, const ChildPlacement &placement, int input)
{
    int nothing = -1;
    if (input < 0) {
        nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot open /dev/null for " + purpose);
    }
    ChildPipe output;
    PipedChild child;
    try {
        output = makeChildPipe(purpose);
        child.pid = spawnChild(executable, arguments, environment,
                               ChildStreams{input < 0 ? nothing : input, output.write, errors < 0 ? output.write : errors},
                               placement);
    } catch (...) {
        for (int fd : {nothing, output.read, output.write})
            if (fd >= 0)
                ::close(fd);
        throw;
    }
    if (nothing >= 0)
        ::close(nothing);
    ::close(output.write);
    child.output = output.read;
    child.exit = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
    if (child.exit < 0) {
        const int error = errno;
        signalChildGroup(child.pid, SIGKILL);
        reapChild(child.pid);
        ::close(child.output);
        throw std::system_error(error, std::generic_category(), "Cannot watch the " + purpose + " process");
    }
    return child;
}

void signalChildGroup(pid_t pid, int signal)
{
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

int childExitStatus(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

int reapChild(pid_t pid)
{
    const int waitStatus = reapChildWaitStatus(pid);
    return waitStatus < 0 ? -1 : childExitStatus(waitStatus);
}

int reapChildWaitStatus(pid_t pid)
{
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped < 0 ? -1 : status;
}

std::string childEnding(int waitStatus)
{
    if (!WIFSIGNALED(waitStatus))
        return "ended with exit status " + std::to_string(WEXITSTATUS(waitStatus));
    const int signal = WTERMSIG(waitStatus);
    std::string text = "was killed by signal " + std::to_string(signal);
    if (const char *description = sigdescr_np(signal))
        text += std::string(" (") + description + ")";
    return text;
}

} // namespace quorl
