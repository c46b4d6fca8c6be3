#pragma once

#include "core/json/json_value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// An "always allow" choice offered with a Claude tool approval: the whole
// tool, or every shell command that starts with one program and subcommand.
struct PermissionGrant {
    enum class Kind { tool, commandPrefix };

    Kind kind = Kind::tool;
    std::string payload;

    bool operator==(const PermissionGrant &) const = default;

    static PermissionGrant tool(std::string name) { return {Kind::tool, std::move(name)}; }
    static PermissionGrant commandPrefix(std::string prefix) { return {Kind::commandPrefix, std::move(prefix)}; }

    // The programs after which the next word belongs to the prefix.
    static constexpr std::array<std::string_view, 22> launchers{
        "git",  "npm",  "npx",   "yarn", "pnpm", "bun",    "swift", "cargo",      "go",   "make", "docker",
        "kubectl", "python", "python3", "pip", "pip3", "brew", "gh", "aws", "xcodebuild", "node", "sudo",
    };

    std::string title() const;

    // The grants for a request, a shell prefix first when the command has one.
    static std::vector<PermissionGrant> offered(const std::string &tool, const JSONValue &input);
    // The program (and subcommand) a grant for this command covers; none for
    // a command of several lines or several commands chained together, whose
    // first words say nothing of the rest.
    static std::optional<std::string> prefix(const std::string &command);

    // The "updatedPermissions" sent back with an approval that picks this
    // grant.
    JSONValue updates(const std::string &tool, const std::vector<JSONValue> &suggestions) const;
};

} // namespace quorl
