#pragma once

#include "core/json_value.h"

#include <string>

namespace quorl {

// One JSON-RPC request to an agent back-end, ready to send.
struct AgentRequest {
    std::string method;
    JSONValue params;

    bool operator==(const AgentRequest &) const = default;
};

// Both back-ends' fork fails with this when the reply names no new session.
inline constexpr const char *unconfirmedForkSentence =
    "The provider did not confirm a new session identity. No automatic retry was made.";

} // namespace quorl
