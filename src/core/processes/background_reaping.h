#pragma once

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace quorl {

// A forced kill still due to a child whose owner has gone.
struct DueKill {
    std::chrono::steady_clock::time_point at;
    // Another group of the child's session the kill is for, as the job a
    // terminal's shell runs in the foreground; 0 for none.
    pid_t sessionGroup = 0;
};

// Reaps a child whose owner is gone, after the forced kill that was still
// due, so no zombie stays behind and no signal goes to a recycled pid. A
// leader that ended before the rest of its group, or of `sessionGroup`, is
// reaped only after that kill: its pid, unreaped, still names its group and
// its session alone. Takes `pidfd`, the child's process descriptor, and
// closes it. A program that ends before the kill is due waits for it as it
// exits, so nothing that ignored a stop outlives the program.
void reapInBackground(pid_t pid, int pidfd, std::optional<DueKill> kill);

} // namespace quorl
