#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// The project's environment commands and port settings, read afresh from
// its settings file whenever an environment is made or closed.
struct ProjectCommands {
    std::optional<std::string> setupCommand;
    std::optional<std::string> stopCommand;
    std::optional<std::int64_t> portBase;
    std::optional<std::int64_t> portStride;

    bool operator==(const ProjectCommands &) const = default;

    // Throws the settings file's own failures, or "The project's
    // quorl.<key> setting must be a port number."
    static ProjectCommands load(const std::filesystem::path &project);
};

} // namespace quorl
