#include "app/agents/agent_request.h"

#include "core/rpc/rpc_connection.h"

namespace quorl {

QCoro::Task<JSONValue> sendRequest(RPCConnection &connection, AgentRequest request)
{
    co_return co_await connection.request(std::move(request.method), std::move(request.params));
}

} // namespace quorl
