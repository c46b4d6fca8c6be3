#include "app/agents/bridge_tool_calls.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/agent_tool_call.h"

#include <filesystem>

namespace quorl {

QCoro::Task<JSONValue> answerBridgeRequest(AppModel &model, RPCIncomingRequest request)
{
    if (request.method != "tool/call")
        throw QuorlError("Quorl does not answer " + request.method + ".");
    AgentToolCall call = AgentToolCall::from(request.params);
    // The bridge's word for who is calling is not trusted: the call runs as
    // the saved conversation it names, or not at all.
    std::shared_ptr<ConversationRuntime> caller;
    for (const auto &runtime : model.conversations())
        if (uppercaseUUID(runtime->id()) == call.conversationId) {
            caller = runtime;
            break;
        }
    if (!caller)
        throw QuorlError("Quorl tools answer only saved conversations of an open project.");
    const Conversation &record = caller->record();
    AppModel *owner = model.session(std::filesystem::path(record.workflowProject.value_or(record.project)));
    const std::shared_ptr<AgentToolHandler> handler = owner ? owner->agentTools() : nullptr;
    if (!handler)
        throw QuorlError("Quorl tools are not connected.");
    call.role = record.role == ConversationRole::adhoc ? std::nullopt
                                                        : std::optional<std::string>(rawValue(record.role));
    call.subject = record.subject;
    co_return co_await handler->call(std::move(call));
}

} // namespace quorl
