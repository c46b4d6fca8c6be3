#pragma once

#include "core/time/date.h"

#include <filesystem>
#include <optional>

#include <sys/types.h>

namespace quorl {

// The process group of a command that Quorl started and had not seen end
// when Quorl itself ended (a crash, a kill): written beside the command's
// log when it starts, read at the next start to end what is left of it.
struct LeftoverGroup {
    pid_t group = 0;
    // When the group's leader started, by the kernel's clock.
    Date startedAt;

    bool operator==(const LeftoverGroup &) const = default;

    // The group of a command that has just started; none when its start
    // time cannot be read (it has ended already).
    static std::optional<LeftoverGroup> of(pid_t leader);
    // "process.json" in the folder, written atomically.
    void write(const std::filesystem::path &folder) const;
    // None when the folder holds no such file or it does not read.
    static std::optional<LeftoverGroup> read(const std::filesystem::path &folder);

    // Whether members of the group still run that belong to it: its leader,
    // started when recorded, or, with the leader gone, members that started
    // after it. A pid taken again by another program is never one.
    bool running() const;
    // SIGTERM to the group, up to `grace` seconds for it to go, then
    // SIGKILL; blocks, so it runs off the main thread. True when it ended
    // anything.
    bool end(double grace) const;
};

} // namespace quorl
