#include "core/rpc/rpc_incoming_request.h"

namespace quorl {

std::optional<RPCIncomingRequest> RPCIncomingRequest::from(const JSONValue &message)
{
    if (!message.isObject())
        return std::nullopt;
    auto method = message["method"].string();
    const JSONValue &id = message["id"];
    if (!method || id.isNull())
        return std::nullopt;
    return RPCIncomingRequest{id, std::move(*method), message["params"]};
}

} // namespace quorl
