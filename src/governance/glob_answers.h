#pragma once

#include <string>
#include <vector>

namespace quorl {

// A glob the matcher cannot read matches nothing, and the rest of its
// answer stands; each such glob comes back as one sentence, which the
// caller shows on the pattern or principle that holds it.

// The files of a project one glob list matches.
struct GovernanceScan {
    std::vector<std::string> paths;
    std::vector<std::string> problems;

    bool operator==(const GovernanceScan &) const = default;
};

// Per group of globs, whether it applies to the paths, and the sentences
// of its globs that cannot be read (as many lists as groups).
struct GovernanceCovering {
    std::vector<bool> flags;
    std::vector<std::vector<std::string>> problems;

    bool operator==(const GovernanceCovering &) const = default;
};

} // namespace quorl
