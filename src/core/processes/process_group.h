#pragma once

#include <cstdint>
#include <filesystem>
#include <set>

#include <sys/types.h>

namespace quorl {

// One look at a running command: what the stall watch compares.
struct GroupSample {
    std::uint64_t logSize = 0;
    // User and system CPU of the group's current members, in seconds.
    double cpu = 0;
    std::set<pid_t> pids;

    bool operator==(const GroupSample &) const = default;

    // The log's size (0 when it cannot be read) and the group's members.
    static GroupSample take(pid_t group, const std::filesystem::path &log);
};

// The members of the process group that have not ended, read from
// /proc/<pid>/stat; none where the process table cannot be read. An ended
// leader that is not reaped yet stays a zombie in its group; it is no
// member here, so "the group has members" means a process in it can still
// run.
std::set<pid_t> livingGroupMembers(pid_t group);

// SIGKILL to `group` while one of its members still runs in `session`,
// which a leader not yet reaped keeps naming that session alone. The living
// member holds the group's id, so a group that died out and whose id went
// to another process is never signalled; the kernel hands ids out in turn,
// and none comes back in the moment between the look and the signal.
void killGroupInSession(pid_t group, pid_t session);
// Whether killGroupInSession would find a member to kill.
bool groupRunsInSession(pid_t group, pid_t session);

} // namespace quorl
