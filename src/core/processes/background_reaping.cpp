#include "core/processes/background_reaping.h"

#include "core/processes/child_spawn.h"
#include "core/processes/process_group.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {

void reapInBackground(pid_t pid, int pidfd, std::optional<DueKill> kill)
{
    std::thread([pid, pidfd, kill] {
        if (kill) {
            const auto wait
                = std::chrono::duration_cast<std::chrono::milliseconds>(kill->at - std::chrono::steady_clock::now());
            pollfd exit{pidfd, POLLIN, 0};
            const bool ended = ::poll(&exit, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0))) > 0;
            const bool groupLeft = !ended || !livingGroupMembers(pid).empty();
            if (groupLeft || groupRunsInSession(kill->sessionGroup, pid)) {
                std::this_thread::sleep_until(kill->at);
                killGroupInSession(kill->sessionGroup, pid);
                if (groupLeft)
                    signalChildGroup(pid, SIGKILL);
            }
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        if (pidfd >= 0)
            ::close(pidfd);
    }).detach();
}

} // namespace quorl
