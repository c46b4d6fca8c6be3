#include "app/agents/agent_sessions_closing.h"

#include "app/agents/claude_bridge_requests.h"
#include "app/agents/codex_requests.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

namespace quorl {
namespace {

// The connections outlive every model, and the request's own task holds
// what it needs, so nothing here can be gone when the answer comes.
QCoro::Task<void> closeOneSession(RPCConnection &connection, AgentRequest request, std::string title,
                                  std::shared_ptr<AppLog> log)
{
    try {
        auto closing = connection.request(request.method, request.params);
        co_await std::move(closing);
    } catch (...) {
        if (log)
            log->record("The agent session of " + title + " did not close: " + errorDescription(std::current_exception()),
                        LogCategory::rpc);
    }
}

} // namespace

void closeAgentSessions(RPCConnection &claude, RPCConnection &codex, const RuntimeList &conversations,
                        std::shared_ptr<AppLog> log)
{
    for (const auto &runtime : conversations) {
        const Conversation &record = runtime->record();
        std::optional<AgentRequest> request;
        RPCConnection &connection = record.provider == Provider::claude ? claude : codex;
        if (!connection.processID())
            continue;
        if (record.provider == Provider::claude)
            request = ClaudeBridgeRequests::sessionClose(record.id);
        else if (record.sessionID)
            request = CodexRequests::threadUnsubscribe(*record.sessionID);
        if (request)
            startDetached(closeOneSession(connection, std::move(*request), record.title, log), log);
    }
}

} // namespace quorl
