#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// The two facts the project settings page states about the project's
// knowledge files: how much the README says and whether CLAUDE.md carries
// the foundation block. Both read files, so callers keep them off the main
// thread.
struct ProjectReadmeFacts {
    // "Foundation block · present" when CLAUDE.md holds the block's opening
    // marker, with or without a version; "Foundation block · missing" when
    // it does not or cannot be read.
    static std::string claudeLine(const std::filesystem::path &project);
    // "Missing" without a README, "<n> words" for one with prose, else
    // "Says nothing beyond its title".
    static std::string readmeSummary(const std::optional<std::string> &readme);
};

} // namespace quorl
