#include "workspace/workspace_child.h"

#include "core/processes/child_spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>

#include <sys/wait.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto probeInterval = 50ms;
constexpr double stallCPUStep = 0.25;

SteadyClock::duration seconds(double value)
{
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(value));
}

// Sampling often enough to see a short stall period, seldom enough that a
// fifteen-minute one costs nothing.
SteadyClock::duration stallInterval(double stall)
{
    return seconds(std::clamp(stall * 0.25, 0.05, 30.0));
}

// The pid stays the group's id while its leader is unreaped, so the group
// is signalled without any risk of reaching a recycled id.
void waitWhileMembers(pid_t group, SteadyClock::time_point until)
{
    while (SteadyClock::now() < until && !livingGroupMembers(group).empty())
        std::this_thread::sleep_for(probeInterval);
}

struct LiveRegistry {
    std::mutex mutex;
    std::map<pid_t, std::shared_ptr<WorkspaceChild>> children;
};

// One registry for the application: quitting has to reach every command,
// whichever part of the program started it.
LiveRegistry &registry()
{
    static LiveRegistry instance;
    return instance;
}

} // namespace

WorkspaceChild::WorkspaceChild(pid_t pid, std::filesystem::path log, Limits limits)
    : m_pid(pid), m_log(std::move(log)), m_limits(limits), m_started(SteadyClock::now()), m_watcher([this] { watch(); })
{
}

WorkspaceChild::~WorkspaceChild()
{
    endWatch();
}

std::optional<WorkspaceChild::Reason> WorkspaceChild::reason() const
{
    std::lock_guard lock(m_mutex);
    return m_reason;
}

void WorkspaceChild::stop(Reason reason)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_exited || m_reason)
            return;
        m_reason = reason;
        m_killAt = SteadyClock::now() + seconds(m_limits.grace);
        signalChildGroup(m_pid, SIGTERM);
    }
    m_wake.notify_all();
}

void WorkspaceChild::endWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_watchEnded = true;
    }
    m_wake.notify_all();
    if (m_watcher.joinable() && m_watcher.get_id() != std::this_thread::get_id())
        m_watcher.join();
}

void WorkspaceChild::watch()
{
    const SteadyClock::time_point timeoutAt = m_started + seconds(m_limits.timeout);
    const SteadyClock::duration interval = stallInterval(m_limits.stall);
    SteadyClock::time_point nextTick = m_started + interval;
    GroupSample last = GroupSample::take(m_pid, m_log);
    SteadyClock::time_point since = SteadyClock::now();
    bool timeoutPassed = false;
    std::unique_lock lock(m_mutex);
    while (!m_watchEnded) {
        SteadyClock::time_point wake = nextTick;
        if (!timeoutPassed)
            wake = std::min(wake, timeoutAt);
        if (m_killAt && !m_killSent && !m_exited)
            wake = std::min(wake, *m_killAt);
        m_wake.wait_until(lock, wake);
        if (m_watchEnded)
            break;
        const SteadyClock::time_point now = SteadyClock::now();
        if (m_killAt && !m_killSent && !m_exited && now >= *m_killAt) {
            signalChildGroup(m_pid, SIGKILL);
            m_killSent = true;
        }
        if (!timeoutPassed && now >= timeoutAt) {
            timeoutPassed = true;
            lock.unlock();
            stop(Reason::timedOut);
            lock.lock();
        }
        if (now >= nextTick && !m_exited) {
            lock.unlock();
            const bool stalled = stallWatchTick(last, since);
            if (stalled)
                stop(Reason::stalled);
            lock.lock();
            nextTick = now + interval;
        }
    }
}

// A change is a new log size, a new set of processes, or CPU use of at
// least a quarter second since the last change, so slow steady work
// counts once it adds up.
bool WorkspaceChild::stallWatchTick(GroupSample &last, Instant &since)
{
    const GroupSample sample = GroupSample::take(m_pid, m_log);
    const Instant now = SteadyClock::now();
    if (sample.logSize != last.logSize || sample.pids != last.pids || sample.cpu - last.cpu >= stallCPUStep) {
        last = sample;
        since = now;
    }
    return now - since >= seconds(m_limits.stall);
}

int WorkspaceChild::waitForExit()
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::optional<Instant> killAt;
    {
        std::lock_guard lock(m_mutex);
        m_exited = true;
        killAt = m_killAt;
    }
    m_wake.notify_all();
    if (killAt) {
        waitWhileMembers(m_pid, *killAt);
        signalChildGroup(m_pid, SIGKILL);
    } else if (m_limits.atEnd == WorkspaceProcess::GroupAtEnd::stop && !livingGroupMembers(m_pid).empty()) {
        endGroup();
    }
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void WorkspaceChild::endGroup() const
{
    signalChildGroup(m_pid, SIGTERM);
    waitWhileMembers(m_pid, SteadyClock::now() + seconds(m_limits.grace));
    signalChildGroup(m_pid, SIGKILL);
}

void WorkspaceChild::enlist(const std::shared_ptr<WorkspaceChild> &child)
{
    LiveRegistry &live = registry();
    std::lock_guard lock(live.mutex);
    live.children[child->pid()] = child;
}

void WorkspaceChild::discharge(pid_t pid)
{
    LiveRegistry &live = registry();
    std::lock_guard lock(live.mutex);
    live.children.erase(pid);
}

std::vector<std::shared_ptr<WorkspaceChild>> WorkspaceChild::live()
{
    LiveRegistry &live = registry();
    std::lock_guard lock(live.mutex);
    std::vector<std::shared_ptr<WorkspaceChild>> children;
    for (const auto &[pid, child] : live.children)
        children.push_back(child);
    return children;
}

} // namespace quorl
