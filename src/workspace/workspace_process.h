#pragma once

#include "core/processes/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorl {

// Runs outside commands (setup, stop, gate, surface and service commands,
// du and lsof) each in a process group of its own, with standard input
// from /dev/null and both output streams appended to a log the caller
// names. The group is stopped (SIGTERM, SIGKILL after the grace) when the
// timeout passes, the waiting task is cancelled or the command stalls.
// Every started command is in one registry until it is reaped, so quitting
// can stop them all. All times are in seconds.
class WorkspaceProcess {
public:
    enum class StopReason { timedOut, cancelled, stalled };

    // What happens to the command's group when the command ends by itself.
    // Setup commands leave their stacks running by design; a gate's test
    // must not leave a server holding its port after it ends.
    enum class GroupAtEnd { leave, stop };

    struct Run {
        // The exit code, or 128 plus the signal that ended the command.
        int status = 0;
        bool timedOut = false;
        bool cancelled = false;
        bool stalled = false;
        double duration = 0;
        std::filesystem::path log;
        // The last non-blank line of the log, read before the runner's note.
        std::string lastOutput;
        double timeout = 0;
        double stallAfter = 0;

        bool operator==(const Run &) const = default;

        // Whether the command did not end by itself with status 0.
        bool failed() const { return status != 0 || timedOut || cancelled || stalled; }
        // "exit <status>[, <stop reason>][; last output: <line>]".
        std::string failure() const;
        std::optional<std::string> stopReason() const;
        static std::string minutes(double seconds);
    };

    // Told the id of the command's process group (its pid) as soon as it
    // has started, so that a record can name the group should Quorl end
    // without stopping it.
    using Started = std::function<void(pid_t)>;

    // `environment` is the child's whole environment; "PWD" is set to
    // `directory`. Throws QuorlError for bad limits and for a log or start
    // that fails, the file system's error when the log's folder cannot be
    // made, and CancellationError when `cancel` already holds. Once the
    // command has started it throws nothing: every ending is a Run.
    static QCoro::Task<Run> run(std::string executable, std::vector<std::string> arguments,
                                std::filesystem::path directory, std::map<std::string, std::string> environment,
                                std::filesystem::path log, double timeout, double grace, double stall,
                                CancellationToken cancel = {}, GroupAtEnd atEnd = GroupAtEnd::leave,
                                Started onStart = {});

    // Stops every live command as cancelled and blocks for at most `grace`
    // before killing the groups that still have members.
    static void stopAll(double grace);

    // The last non-blank line of the log's last 64 KiB, at most 200
    // characters and "…"; "" when there is none.
    static std::string lastLine(const std::filesystem::path &log);
};

} // namespace quorl
