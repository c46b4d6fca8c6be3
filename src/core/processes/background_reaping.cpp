#include "core/processes/background_reaping.h"

#include "core/processes/child_spawn.h"
#include "core/processes/process_group.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

using Steady = std::chrono::steady_clock;

// The forced kills the reaping threads have still to send. The threads are
// detached and end with the process, so a program that ends within a
// stop's grace would leave what ignored the stop running after it; its end
// waits for these kills instead. Never destroyed: a thread may still be
// counting itself out while the program ends.
struct KillsStillDue {
    std::mutex mutex;
    std::condition_variable sent;
    int count = 0;
    Steady::time_point latest;
};

KillsStillDue &killsStillDue()
{
    static auto *kills = new KillsStillDue;
    return *kills;
}

// After its time has come, a kill is only a look at the process table and
// a signal away; a thread that takes longer than this is not waited for.
constexpr std::chrono::seconds sendingAllowance{1};

// The owners of the children go as the program ends, after the last step
// of its own, so what waits is the exit itself. The wait ends as soon as
// every kill is sent, and never later than the last one was due.
void sendKillsStillDueAtTheEnd()
{
    KillsStillDue &kills = killsStillDue();
    std::unique_lock lock(kills.mutex);
    kills.sent.wait_until(lock, kills.latest + sendingAllowance, [&kills] { return kills.count == 0; });
}

void countInKillDue(Steady::time_point at)
{
    static std::once_flag waitAtTheEnd;
    std::call_once(waitAtTheEnd, [] { std::atexit(sendKillsStillDueAtTheEnd); });
    KillsStillDue &kills = killsStillDue();
    std::lock_guard lock(kills.mutex);
    ++kills.count;
    kills.latest = std::max(kills.latest, at);
}

void countOutKillDue()
{
    KillsStillDue &kills = killsStillDue();
    {
        std::lock_guard lock(kills.mutex);
        --kills.count;
    }
    kills.sent.notify_all();
}

} // namespace

void reapInBackground(pid_t pid, int pidfd, std::optional<DueKill> kill)
{
    if (kill)
        countInKillDue(kill->at);
    std::thread([pid, pidfd, kill] {
        if (kill) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kill->at - Steady::now());
            pollfd exit{pidfd, POLLIN, 0};
            const bool ended = ::poll(&exit, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0))) > 0;
            const bool groupLeft = !ended || !livingGroupMembers(pid).empty();
            if (groupLeft || groupRunsInSession(kill->sessionGroup, pid)) {
                std::this_thread::sleep_until(kill->at);
                killGroupInSession(kill->sessionGroup, pid);
                if (groupLeft)
                    signalChildGroup(pid, SIGKILL);
            }
            countOutKillDue();
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        if (pidfd >= 0)
            ::close(pidfd);
    }).detach();
}

} // namespace quorl
