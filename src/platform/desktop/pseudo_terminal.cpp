#include "platform/desktop/pseudo_terminal.h"

#include "core/processes/background_reaping.h"
#include "core/processes/child_spawn.h"
#include "core/processes/process_group.h"
#include "core/quorl_error.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quorl {
namespace {

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> result;
    for (std::string &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

PseudoTerminal::PseudoTerminal(const Launch &launch, QObject *parent) : QObject(parent)
{
    if (launch.arguments.empty())
        throw QuorlError("A terminal needs a program to run.");
    std::error_code error;
    if (!std::filesystem::is_directory(launch.cwd, error))
        throw QuorlError("The folder " + launch.cwd.string() + " does not exist.");

    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> arguments = launch.arguments;
    std::vector<std::string> environment;
    for (const auto &[name, value] : launch.environment)
        environment.push_back(name + "=" + value);
    if (!launch.environment.contains("TERM"))
        environment.emplace_back("TERM=xterm-256color");
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);
    const std::string cwd = launch.cwd.string();
    const bool searchPath = launch.arguments.front().find('/') == std::string::npos;
    winsize size{};
    size.ws_col = launch.columns;
    size.ws_row = launch.rows;

    m_pid = forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid < 0)
        throw QuorlError(std::string("A terminal could not be made: ") + std::strerror(errno) + ".");
    if (m_pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        std::signal(SIGPIPE, SIG_DFL);
        if (searchPath)
            execvpe(argv[0], argv.data(), envp.data());
        else
            execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_outputNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_outputNotifier.get(), &QSocketNotifier::activated, this, [this] { readOutput(Reading::turn); });
    m_inputNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    m_inputNotifier->setEnabled(false);
    connect(m_inputNotifier.get(), &QSocketNotifier::activated, this, [this] { writeUnwritten(); });
    m_processDescriptor = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_processDescriptor >= 0) {
        m_exitNotifier = std::make_unique<QSocketNotifier>(m_processDescriptor, QSocketNotifier::Read);
        connect(m_exitNotifier.get(), &QSocketNotifier::activated, this, [this] { reap(); });
    }
    m_kill.setSingleShot(true);
    connect(&m_kill, &QTimer::timeout, this, &PseudoTerminal::killWhatIsLeft);
}

PseudoTerminal::~PseudoTerminal()
{
    m_outputNotifier.reset();
    m_inputNotifier.reset();
    m_exitNotifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (running()) {
        std::optional<DueKill> kill;
        if (m_kill.isActive())
            kill = DueKill{m_killAt, m_stoppedJob};
        reapInBackground(m_pid, std::exchange(m_processDescriptor, -1), kill);
    } else if (m_processDescriptor >= 0) {
        ::close(m_processDescriptor);
    }
}

pid_t PseudoTerminal::foregroundProcessGroup() const
{
    if (m_master < 0 || !running())
        return 0;
    const pid_t group = tcgetpgrp(m_master);
    return group > 0 ? group : 0;
}

void PseudoTerminal::write(std::string_view bytes)
{
    if (m_master < 0 || !running() || bytes.empty())
        return;
    // Dropped whole, so that what the program reads later is not cut in
    // the middle of a key or an answer.
    if (m_unwritten.size() - m_writtenOf + bytes.size() > unwrittenLimit)
        return;
    if (m_writtenOf > 0) {
        m_unwritten.erase(0, m_writtenOf);
        m_writtenOf = 0;
    }
    m_unwritten.append(bytes);
    writeUnwritten();
}

void PseudoTerminal::writeUnwritten()
{
    while (m_writtenOf < m_unwritten.size()) {
        const ssize_t written = ::write(m_master, m_unwritten.data() + m_writtenOf, m_unwritten.size() - m_writtenOf);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            m_inputNotifier->setEnabled(true);
            return;
        }
        // The terminal is hung up: nothing will read the rest.
        if (written < 0)
            break;
        m_writtenOf += static_cast<std::size_t>(written);
    }
    dropUnwritten();
}

void PseudoTerminal::dropUnwritten()
{
    m_inputNotifier->setEnabled(false);
    m_unwritten.clear();
    m_writtenOf = 0;
}

void PseudoTerminal::resize(unsigned short columns, unsigned short rows)
{
    if (m_master < 0 || !running())
        return;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(m_master, TIOCSWINSZ, &size);
}

void PseudoTerminal::stop()
{
    if (!running())
        return;
    const pid_t group = foregroundProcessGroup();
    if (group > 1)
        ::kill(-group, SIGTERM);
    ::kill(m_pid, SIGHUP);
    // A shell stopped by job control (SIGTTIN, SIGTTOU) keeps those signals
    // pending until it runs again, as a hang-up of the terminal would wake it.
    if (group > 1)
        ::kill(-group, SIGCONT);
    ::kill(m_pid, SIGCONT);
    // A program may ignore both signals and would then run on with nothing
    // left to show or stop it. A second stop keeps the first one's grace.
    if (!m_kill.isActive()) {
        m_stoppedJob = group > 1 && group != m_pid ? group : 0;
        m_killAt = std::chrono::steady_clock::now() + stopGrace;
        m_kill.start(stopGrace);
    }
    if (m_master < 0)
        return;
    // The signal alone can be lost: bash takes a hang-up that comes while it
    // reads its start-up files and then drops it, so a terminal stopped as
    // it opened kept its shell for good. Closing our side hangs the terminal
    // up as a closed terminal window does: whatever reads it gets the end of
    // its input, and a shell ends on that. Stop may come from a handler of
    // the output the notifier reported, so that is only turned off here.
    const bool watchingOutput = m_outputNotifier->isEnabled();
    m_outputNotifier->setEnabled(false);
    dropUnwritten();
    ::close(m_master);
    m_master = -1;
    // Without a process descriptor the exit is looked for after the end of
    // the output, which cannot come now; once it came, the look has begun.
    if (!m_exitNotifier && watchingOutput)
        QTimer::singleShot(20, this, [this] { reap(); });
}

void PseudoTerminal::readOutput(Reading reading)
{
    std::array<char, 8192> buffer;
    // A program that prints without pause refills the terminal as fast as
    // its output is drawn, so reading until none is left never ended and the
    // window froze; a turn of the event loop reads a few buffers, and the
    // notifier comes back for the rest. Once the program has ended, what it
    // left is read at once, so all of it comes before the end is reported:
    // that is at most what the terminal's buffers hold. Beyond it the output
    // comes from a process the program left behind, which prints on in turns.
    qsizetype taken = 0;
    for (int reads = 0; reading == Reading::all ? taken < leftAtTheEnd : reads < readsPerTurn; ++reads) {
        const ssize_t length = ::read(m_master, buffer.data(), buffer.size());
        if (length > 0) {
            taken += length;
            Q_EMIT output(QByteArray(buffer.data(), static_cast<qsizetype>(length)));
            continue;
        }
        if (length < 0 && errno == EINTR)
            continue;
        // EIO: every slave descriptor is closed, so nothing more will come.
        if (length == 0 || errno == EIO) {
            m_outputNotifier->setEnabled(false);
            if (!m_exitNotifier)
                reap();
        }
        return;
    }
}

bool PseudoTerminal::endedWithSomethingToKill() const
{
    siginfo_t info{};
    const bool ended
        = waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
    return ended && (!livingGroupMembers(m_pid).empty() || groupRunsInSession(m_stoppedJob, m_pid));
}

void PseudoTerminal::killWhatIsLeft()
{
    // The shell goes first: killed after its job, it could see the job end
    // and run on to an exit of its own before its kill came. Unreaped, its
    // pid still names the session the job is looked for in.
    if (!m_ended)
        signalChildGroup(m_pid, SIGKILL);
    killGroupInSession(m_stoppedJob, m_pid);
    if (m_endedBeforeKill)
        reap();
}

void PseudoTerminal::reap()
{
    // A program that ended before what it leaves to the kill stays unreaped
    // until the kill: its pid then names its group and its session alone.
    if (m_kill.isActive() && (m_endedBeforeKill || endedWithSomethingToKill())) {
        m_endedBeforeKill = true;
        if (m_exitNotifier)
            m_exitNotifier->setEnabled(false);
        return;
    }
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, WNOHANG);
    // Someone else reaped the program: it has ended, its status unknown.
    const bool lost = ended < 0 && errno == ECHILD;
    if (ended != m_pid && !lost) {
        // Without a process descriptor the hang-up comes first and the exit a
        // moment later.
        if (!m_exitNotifier && ended == 0)
            QTimer::singleShot(20, this, [this] { reap(); });
        return;
    }
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    m_kill.stop();
    if (m_outputNotifier->isEnabled())
        readOutput(Reading::all);
    if (!lost)
        m_exitCode = exitStatus(status);
    m_ended = true;
    // Input for the program that ended has nobody to read it.
    dropUnwritten();
    Q_EMIT finished();
}

} // namespace quorl
