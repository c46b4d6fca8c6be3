#pragma once

#include "core/json/json_value.h"
#include "project/agent_credential_source.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// The agent credential sources a project chose, kept as `quorl.credentials`
// in its settings file. Absent means never chosen (agents get Keyhold when
// it is installed); an empty list means none.
struct ProjectCredentials {
    using Sources = std::optional<std::vector<AgentCredentialSource>>;

    // Throws QuorlError naming the first malformed entry, or the settings
    // file's own failure.
    static Sources load(const std::filesystem::path &project);
    // Replaces the whole list; none removes it.
    static void save(const Sources &sources, const std::filesystem::path &project);
    // The kinds to hand agents as MCP servers.
    static std::set<AgentCredentialSource::Kind> served(const Sources &sources);
    // The "### Credentials" section of the foundation block.
    static std::string foundationSection(const Sources &sources);
};

// The 1Password MCP server, where one is installed.
struct OnePassword {
    // The first executable `1password-mcp` in the usual install folders,
    // then the absolute folders of `path`.
    static std::optional<std::filesystem::path> mcpBinary(const std::filesystem::path &home,
                                                          const std::optional<std::string> &path);
    static JSONValue mcpServer(const std::filesystem::path &binary);
};

} // namespace quorl
