#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The Node.js that runs Quorl's own scripts, the Claude bridge and the
// project matcher, which both need version 20 or later: Debian 12's own
// Node.js 18 may stand first on the search path.
struct NodeRuntime {
    std::string path;
    // As the program says it ("v20.11.1"); empty when it said none.
    std::string version;

    // "Node.js v20.11.1 at /usr/bin/node", for the log.
    std::string description() const;
};

inline constexpr int leastNodeVersion = 20;

// What `program --version` prints on its first line, when it prints it
// within a few seconds. Blocks on the child: call it off the main thread.
// Remembered for the program file as it is, so a second ask runs nothing.
std::optional<std::string> nodeVersion(const std::string &program);

// The first of `candidates` that is an executable file of version 20 or
// later; else `packaged`, Quorl's own runtime, when it is one; nothing when
// no node is there at all. Throws QuorlError with a sentence naming the
// older one it found.
std::optional<NodeRuntime> chooseNodeRuntime(const std::vector<std::string> &candidates,
                                             const std::optional<std::string> &packaged);

} // namespace quorl
