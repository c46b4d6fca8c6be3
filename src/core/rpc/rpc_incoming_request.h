#pragma once

#include "core/json/json_value.h"

#include <optional>
#include <string>

namespace quorl {

// A request the agent sends to the application; `id` is echoed back in the
// reply exactly as received.
struct RPCIncomingRequest {
    JSONValue id;
    std::string method;
    JSONValue params;

    // A request is an object with a string `method` and an `id` that is
    // present and not null; anything else is not one.
    static std::optional<RPCIncomingRequest> from(const JSONValue &message);

    friend bool operator==(const RPCIncomingRequest &, const RPCIncomingRequest &) = default;
};

} // namespace quorl
