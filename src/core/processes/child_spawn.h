#pragma once

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorl {

// The two ends of a pipe, both close-on-exec and above the standard streams.
struct ChildPipe {
    int read = -1;
    int write = -1;
};

// Throws std::system_error with `purpose` ("Cannot create a pipe for …").
ChildPipe makeChildPipe(const std::string &purpose);

// The descriptors that become the child's standard streams.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int errors = -1;
};

// How the child starts beyond its streams. `directory` empty keeps the
// application's working folder. `closeOtherDescriptors` closes every
// descriptor above 2 in the child, so one the application opened without
// close-on-exec (or a library opened for it) never leaks into a command.
struct ChildPlacement {
    std::string directory;
    bool closeOtherDescriptors = false;
};

// Starts the executable at exactly this path with exactly these arguments
// and environment, as the leader of a new process group, with every signal
// at its default and none blocked (the application ignores SIGPIPE; a child
// must not inherit that). Returns the child's pid, which is also its group.
// Throws std::system_error naming `executable` when it cannot be started.
pid_t spawnChild(const std::string &executable, const std::vector<std::string> &arguments,
                 const std::map<std::string, std::string> &environment, const ChildStreams &streams,
                 const ChildPlacement &placement = {});

// A child whose standard output the caller reads through `output`, with
// `exit` a process descriptor that turns readable when the child ends.
struct PipedChild {
    pid_t pid = -1;
    int output = -1;
    int exit = -1;
};

// Starts the executable as spawnChild does, with standard input from
// `input`, or from the null device when `input` is negative, standard
// output into a new pipe, and standard error to `errors`, or into that same
// pipe when `errors` is negative. The caller owns the descriptors and reaps
// the child. Throws std::system_error naming `purpose` when anything fails,
// with nothing left behind.
PipedChild spawnPipedChild(const std::string &executable, const std::vector<std::string> &arguments,
                           const std::map<std::string, std::string> &environment, int errors,
                           const std::string &purpose, const ChildPlacement &placement = {}, int input = -1);

// Signals the child's whole group, so helpers it started go with it; a
// child that moved itself to another group is still signalled alone.
void signalChildGroup(pid_t pid, int signal);

// The exit code, or the number of the signal that ended the child.
int childExitStatus(int waitStatus);

// Waits for the child to end and reaps it: its childExitStatus, or -1 when
// it cannot be waited for.
int reapChild(pid_t pid);

// As reapChild, with the raw wait status, which tells a signal from an
// exit code of the same number.
int reapChildWaitStatus(pid_t pid);

// How the child ended, in words: "ended with exit status 3", or "was killed
// by signal 9 (Killed)".
std::string childEnding(int waitStatus);

} // namespace quorl
