#pragma once

#include "core/time/date.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorl {

class Clock;
struct Service;

// Whether a service's process still lives, and how to end it. A service is
// a process Quorl did not start: an agent reported its pid or ports, so
// each signal is checked against what the record knew when it stored the
// pid.
class ServiceLiveness {
public:
    // What may be done to a recorded pid before a signal is sent.
    enum class Signalling {
        allowed,
        // pid 1, Quorl itself or a member of Quorl's own process group.
        refused,
        // The pid now names a process that started after it was recorded.
        reused,
    };

    // Signal 0 succeeds and the process is no zombie, or the process
    // exists under another user (EPERM). A pid of 0 or below is gone.
    static bool alive(pid_t pid);
    // Exited and not yet reaped.
    static bool zombie(pid_t pid);
    // When the process started, to the kernel's clock tick; none when it
    // cannot be read.
    static std::optional<Date> startTime(pid_t pid);
    static Signalling signalling(std::int64_t pid, Date recordedAt);
    // Why the process is not one Quorl may signal as a service that runs in
    // `folder` (an environment's worktree, or the project checkout), as the
    // end of a sentence that starts with its pid; none when it may be. It
    // must run there (its working folder, from /proc, is the folder or lies
    // inside it), and must not be Quorl, a member of Quorl's process group,
    // pid 1, one of `agents` (the agent programs Quorl runs) or a process
    // one of them started directly.
    static std::optional<std::string> foreignReason(pid_t pid, const std::filesystem::path &folder,
                                                    const std::vector<std::int64_t> &agents);

    // A non-blocking IPv4 connect to 127.0.0.1 with a 300 ms wait.
    static bool portAnswers(std::int64_t port);
    static bool anyPortAnswers(const std::vector<std::int64_t> &ports);
    // Yes or no by the pid alone when there is one; else by the ports,
    // none when there are no port numbers. The ports are tried on a worker
    // thread, so the main thread never waits on a connect.
    static QCoro::Task<std::optional<bool>> probe(const Service &service);
    // The ports tried on a worker thread; the first answering one ends it.
    static QCoro::Task<bool> portsAnswer(std::vector<std::int64_t> ports);

    // SIGTERM to the process, or to its group when it leads one, then up
    // to 20 waits of 100 ms, SIGKILL and up to 10 more; true when the
    // process is gone at the end. The waits run on `clock`. Quorl's own
    // process, its group and pid 1 are never signalled (false).
    static QCoro::Task<bool> terminate(pid_t pid, Clock &clock);
};

} // namespace quorl
