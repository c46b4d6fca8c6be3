#pragma once

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorl::testing {

// A process the test process started that is still there: running, or
// ended and not yet waited for (state "Z").
struct ChildProcess {
    pid_t pid = 0;
    char state = '?';
    // Its line of /proc/<pid>/stat, to show in a failure.
    std::string stat;
};

// The children of every thread of the test process; a thread's children
// pass to another thread of the process when it ends.
inline std::vector<ChildProcess> childProcesses()
{
    std::vector<ChildProcess> children;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        for (pid_t child = 0; listed >> child;) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            ChildProcess process;
            process.pid = child;
            std::getline(stat, process.stat);
            const std::size_t state = process.stat.rfind(") ");
            if (state != std::string::npos && state + 2 < process.stat.size())
                process.state = process.stat[state + 2];
            children.push_back(std::move(process));
        }
    }
    return children;
}

// The children there now that were not among `before`.
inline std::vector<ChildProcess> childrenStartedSince(const std::vector<ChildProcess> &before)
{
    std::vector<ChildProcess> started;
    for (ChildProcess &child : childProcesses())
        if (std::none_of(before.begin(), before.end(),
                         [&child](const ChildProcess &earlier) { return earlier.pid == child.pid; }))
            started.push_back(std::move(child));
    return started;
}

} // namespace quorl::testing
