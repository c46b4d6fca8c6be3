#pragma once

#include "workspace/service_liveness.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::testing {

// A child in a process group of its own, working in `folder`, as a server
// an agent started there.
class ServiceChild {
public:
    explicit ServiceChild(const std::filesystem::path &folder)
    {
        // The pipe closes when the child has moved and become the sleep, so
        // the constructor returns with it in place.
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0);
            if (::chdir(folder.c_str()) != 0)
                _exit(126);
            execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
            _exit(127);
        }
        setpgid(m_pid, m_pid);
        ::close(started[1]);
        char ignored;
        while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
    }
    ~ServiceChild()
    {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }
    bool alive() const { return ServiceLiveness::alive(m_pid); }

private:
    pid_t m_pid = -1;
};

} // namespace quorl::testing
