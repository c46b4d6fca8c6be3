#pragma once

#include "core/time/clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace quorl {

// One agent child process in its own process group, with pipes for its
// standard streams. Output is read on the main thread as the event loop
// reports it readable, and handed on chunk by chunk; standard error is
// read and thrown away; the exit is noticed through a process descriptor,
// so nothing blocks and the child is reaped exactly once. Its group ends
// with it, however it ended: the exit is told only once nothing of the
// group runs any more.
class RPCChild : public QObject {
    Q_OBJECT

public:
    using OutputHandler = std::function<void(std::string_view chunk)>;
    // The exit code, or the number of the signal that ended the child.
    using ExitHandler = std::function<void(int status)>;

    // Launches the executable at exactly this path with exactly this
    // environment. Throws std::system_error when it cannot be launched.
    // `grace` is how long its group is given between the termination and
    // the forced kill, on `clock`.
    RPCChild(Clock &clock, Duration grace, const std::string &executable, const std::vector<std::string> &arguments,
             const std::map<std::string, std::string> &environment, QObject *parent);
    // A child that still runs is left running and reaped in the background
    // once it ends; a pending forced kill still happens on time.
    ~RPCChild() override;

    pid_t pid() const { return m_pid; }
    bool isRunning() const { return !m_reaped; }

    void setOnOutput(OutputHandler handler) { m_onOutput = std::move(handler); }
    void setOnExit(ExitHandler handler) { m_onExit = std::move(handler); }

    // The write end of the child's standard input; the caller owns it.
    int takeInput();
    // Hands on the output the pipe holds now, and none written after,
    // without waiting.
    void readRemainingOutput();
    // Stops reading output; later output is never handed on.
    void stopReading();
    // SIGTERM to the child's group now, SIGKILL to it after the grace
    // unless the whole group has ended by then. A termination already under
    // way keeps its kill's time.
    void terminate();
    // Waits until `deadline` at most for the child to end, then SIGKILLs
    // its group and reaps it, all without the event loop: the program's end
    // cannot count on a timer or a thread that dies with it. The exit
    // handler is told as usual.
    void endBy(std::chrono::steady_clock::time_point deadline);

private:
    void readOutput();
    void drainErrors();
    void leaderEnded();
    void watchMembers();
    void memberEnded(pid_t member);
    void stopWatchingMembers();
    void noticeExit();
    void signalGroup(int signal) const;
    void closeFd(int &fd) const;

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_errors = -1;
    int m_pidfd = -1;
    bool m_reaped = false;
    // The leader has ended but is kept unreaped while what is left of its
    // group ends: its pid keeps naming the group only until it is reaped.
    bool m_leaderEnded = false;
    // The process descriptors of the group's members that still ran when
    // the leader ended, each watched for its end.
    struct WatchedMember {
        int pidfd = -1;
        QSocketNotifier *notifier = nullptr;
    };
    std::map<pid_t, WatchedMember> m_members;
    QSocketNotifier *m_outputNotifier = nullptr;
    QSocketNotifier *m_errorNotifier = nullptr;
    QSocketNotifier *m_exitNotifier = nullptr;
    // Chunks handed on point into this buffer until the handler returns.
    std::vector<char> m_buffer;
    OutputHandler m_onOutput;
    ExitHandler m_onExit;
    Clock &m_clock;
    const Duration m_grace;
    TimerHandle m_kill;
    std::chrono::steady_clock::time_point m_killDeadline;
};

} // namespace quorl
