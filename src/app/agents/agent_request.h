#pragma once

#include "core/json/json_value.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorl {

class RPCConnection;

// One JSON-RPC request to an agent back-end, ready to send.
struct AgentRequest {
    std::string method;
    JSONValue params;

    bool operator==(const AgentRequest &) const = default;
};

// Sends the request with the connection's default timeout and gives the
// reply's result; throws what the connection throws.
QCoro::Task<JSONValue> sendRequest(RPCConnection &connection, AgentRequest request);

// Both back-ends' fork fails with this when the reply names no new session.
inline constexpr const char *unconfirmedForkSentence =
    "The provider did not confirm a new session identity. No automatic retry was made.";

} // namespace quorl
