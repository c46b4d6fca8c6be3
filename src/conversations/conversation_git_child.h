#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorl {

// One git command of ConversationGit: the leader of a process group of its
// own, so helpers git starts go with it when it is stopped, with standard
// output and standard error in one pipe and standard input from the null
// device. One thread collects; any thread may signal it meanwhile.
class ConversationGitChild {
public:
    struct Ended {
        std::string output;
        int status = 0;
        // The output passed the limit: reading stopped there.
        bool overflowed = false;
    };

    // Throws std::system_error when git cannot be started.
    ConversationGitChild(const std::string &executable, const std::vector<std::string> &arguments,
                         const std::map<std::string, std::string> &environment);
    // A git that was never collected is killed and reaped.
    ~ConversationGitChild();
    ConversationGitChild(const ConversationGitChild &) = delete;
    ConversationGitChild &operator=(const ConversationGitChild &) = delete;

    // Blocks until the pipe closes and git has ended. Past `limit` bytes
    // git gets SIGTERM and its pipe is closed, so one that ignores the
    // signal dies on its next write. Throws std::system_error when the pipe
    // cannot be read.
    Ended collect(std::size_t limit);
    // Signals git's group unless git has been reaped. After SIGKILL a pipe
    // still held open by something outside the group is no longer waited
    // for.
    void signal(int signal);

private:
    bool killed();
    int reap();

    pid_t m_pid = -1;
    int m_output = -1;
    int m_exit = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    bool m_reaped = false;
    bool m_killed = false;
};

} // namespace quorl
