#pragma once

#include "core/json_value.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorl {

// Where a project's agents find their credentials.
struct AgentCredentialSource {
    enum class Kind { keyhold, onePassword, envFile, awsProfile };

    Kind kind = Kind::keyhold;
};

// The project's ".quorl/project.json" as a document; an empty object when
// the project has none. Throws QuorlError when it cannot be read, JSONError
// when it is not JSON.
JSONValue readProjectSettingsDocument(const std::filesystem::path &project);

struct ProjectCredentials {
    // None when the project's settings name no credential list; throws
    // when they cannot be read or the list is malformed.
    static std::optional<std::vector<AgentCredentialSource>> load(const std::filesystem::path &project);
    // The kinds that have an MCP server; Keyhold alone without a list.
    static std::set<AgentCredentialSource::Kind> served(const std::optional<std::vector<AgentCredentialSource>> &sources);
};

// The 1Password MCP server, where one is installed.
struct OnePassword {
    static std::optional<std::filesystem::path> mcpBinary(const std::filesystem::path &home,
                                                          const std::optional<std::string> &path);
    static JSONValue mcpServer(const std::filesystem::path &binary);
};

} // namespace quorl
