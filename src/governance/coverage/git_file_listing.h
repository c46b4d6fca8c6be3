#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// What one "git ls-files -z --cached --others --exclude-standard" prints in
// a folder: its untracked, not ignored paths in byte order, then the
// index's paths in the index's order, repeats included.
struct GitFileListing {
    // Git's outputs, which the paths point into.
    std::vector<std::string> outputs;
    std::vector<std::string_view> paths;
};

// The search for untracked files reads every folder on one thread inside
// git, so it runs as a few git commands at once, each limited to some of
// the folder's own entries, beside one that lists the index. None when any
// of them ends with a non-zero status (no work tree; stopped at `timeout`);
// throws what the git runner throws, and its sentence for a result past its
// cap when the outputs together pass it.
std::optional<GitFileListing> listGitFiles(const std::filesystem::path &folder, std::chrono::seconds timeout);

} // namespace quorl
