#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quorl {

// One git child of WorkspaceGit::run, the leader of a process group of its
// own so that hooks, credential helpers and ssh go with it when it is
// stopped. Its output is read on the calling thread; the deadlines are
// kept by that same thread, so they hold however the caller's event loop
// is blocked. Destroying it kills the group and reaps git if it still runs.
class GitProcess {
public:
    struct Ended {
        std::string output;
        int status = 0;
    };

    // Starts "/usr/bin/git" with standard input from `inputFile`, or from
    // the null device when it is negative, and standard error into
    // `errorFile`. Throws std::system_error.
    GitProcess(const std::vector<std::string> &arguments, const std::map<std::string, std::string> &environment,
               int errorFile, int inputFile = -1);
    ~GitProcess();
    GitProcess(const GitProcess &) = delete;
    GitProcess &operator=(const GitProcess &) = delete;

    // What takes git's standard output a piece at a time, as git writes it.
    using OutputSink = std::function<void(std::string_view)>;

    // Reads standard output until it closes and git has ended. `timeout`
    // after the launch the group gets SIGTERM and `grace` later SIGKILL;
    // after the kill, a pipe still held open by something outside the
    // group is no longer waited for. Throws QuorlError, with git and its
    // group killed, once the output passes `limit` bytes.
    Ended finish(std::chrono::duration<double> timeout, std::chrono::milliseconds grace, std::size_t limit);
    // As finish, with each piece of the output handed to `sink` and kept
    // nowhere, so no cap applies; git's status. What the sink throws ends
    // the read, and git with its group is killed as this process goes.
    int stream(std::chrono::duration<double> timeout, std::chrono::milliseconds grace, const OutputSink &sink);

private:
    int reap();

    pid_t m_pid = -1;
    int m_output = -1;
    int m_exit = -1;
    bool m_reaped = false;
    std::chrono::steady_clock::time_point m_launched;
};

} // namespace quorl
