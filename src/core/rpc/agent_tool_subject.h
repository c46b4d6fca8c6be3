#pragma once

#include "core/json/json_value.h"

#include <string>

namespace quorl {

// A lifecycle record named by its kind and id: what a tool call or a saved
// conversation is about.
struct AgentToolSubject {
    std::string kind;
    std::string id;

    friend bool operator==(const AgentToolSubject &, const AgentToolSubject &) = default;
};

JSONValue encodeAgentToolSubject(const AgentToolSubject &subject);
// Needs string values under "kind" and "id" (empty ones included); throws
// DecodingError naming `codingPath` otherwise.
AgentToolSubject decodeAgentToolSubject(const JSONValue &value, const std::string &codingPath = {});

} // namespace quorl
