#pragma once

#include "core/processes/process_group.h"
#include "workspace/workspace_process.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace quorl {

// One started command of WorkspaceProcess. A watcher thread of its own
// keeps the timeout, the stall watch and the delayed kill, so they hold
// whatever the main thread is doing; `waitForExit` runs on a thread of its
// own and is the only place the child is reaped.
class WorkspaceChild {
public:
    using Reason = WorkspaceProcess::StopReason;
    using Instant = std::chrono::steady_clock::time_point;

    struct Limits {
        double timeout = 0;
        double grace = 0;
        double stall = 0;
        WorkspaceProcess::GroupAtEnd atEnd = WorkspaceProcess::GroupAtEnd::leave;
    };

    WorkspaceChild(pid_t pid, std::filesystem::path log, Limits limits);
    ~WorkspaceChild();
    WorkspaceChild(const WorkspaceChild &) = delete;
    WorkspaceChild &operator=(const WorkspaceChild &) = delete;

    pid_t pid() const { return m_pid; }
    std::optional<Reason> reason() const;

    // The first reason wins; a child that has exited is not signalled.
    void stop(Reason reason);
    // Blocks until the process has exited, finishes a kill that is due
    // while its group has members, then reaps it; the raw wait status.
    int waitForExit();
    // Ends the watcher thread; called once the child has been reaped.
    void endWatch();

    // The application-wide registry of started, unreaped children.
    static void enlist(const std::shared_ptr<WorkspaceChild> &child);
    static void discharge(pid_t pid);
    static std::vector<std::shared_ptr<WorkspaceChild>> live();

private:
    void watch();
    bool stallWatchTick(GroupSample &last, Instant &since);
    // Sends SIGTERM now and SIGKILL after the grace, while members remain.
    void endGroup() const;

    const pid_t m_pid;
    const std::filesystem::path m_log;
    const Limits m_limits;
    const Instant m_started;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_exited = false;
    bool m_watchEnded = false;
    bool m_killSent = false;
    std::optional<Reason> m_reason;
    std::optional<Instant> m_killAt;
    std::thread m_watcher;
};

} // namespace quorl
