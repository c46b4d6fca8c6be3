#pragma once

#include <optional>
#include <string>

namespace quorl {

// One place where a project's agents may find access: an MCP server that
// serves credentials, an env file or an AWS CLI profile.
struct AgentCredentialSource {
    // In the order every list of all kinds shows them.
    enum class Kind { keyhold, onePassword, envFile, awsProfile };

    Kind kind = Kind::keyhold;
    // The env file's path or the AWS profile's name; none for the servers.
    std::optional<std::string> value;

    friend bool operator==(const AgentCredentialSource &, const AgentCredentialSource &) = default;

    // The kind's stored value, a colon and the value: "aws_profile:dev".
    std::string id() const;
    // "AWS profile · dev", or the kind's label alone without a value.
    std::string label() const;
    // The line of the foundation block's credentials section that tells
    // agents how to use this source. The value comes from a committed file
    // and stands in shell commands agents run, so it is shell-quoted
    // wherever it is not a plain word.
    std::string agentLine() const;

    static std::string storedValue(Kind kind);
    static std::string label(Kind kind);
};

} // namespace quorl
