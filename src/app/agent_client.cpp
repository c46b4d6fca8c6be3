#include "app/agent_client.h"

#include "app/conversation_runtime.h"
#include "core/quorl_error.h"

namespace quorl {

UnavailableAgentClient::UnavailableAgentClient(std::map<std::string, std::string> processEnvironment)
    : m_processEnvironment(std::move(processEnvironment))
{
}

QCoro::Task<void> UnavailableAgentClient::start(AppModel &, Provider)
{
    throw QuorlError(unavailable);
    co_return;
}

void UnavailableAgentClient::claudeMessage(AppModel &, const JSONValue &) {}

QCoro::Task<JSONValue> UnavailableAgentClient::claudeRequest(AppModel &, RPCIncomingRequest)
{
    throw QuorlError(unavailable);
    co_return JSONValue();
}

void UnavailableAgentClient::codexMessage(AppModel &, const JSONValue &) {}

void UnavailableAgentClient::dispatchInput(AppModel &, ConversationRuntime &runtime, DispatchRequest)
{
    runtime.setError(std::string(unavailable));
}

QCoro::Task<void> UnavailableAgentClient::refresh(AppModel &, ConversationRuntime &, bool)
{
    co_return;
}

QCoro::Task<void> UnavailableAgentClient::interruptCurrentWork(AppModel &, ConversationRuntime &)
{
    throw QuorlError(unavailable);
    co_return;
}

std::map<std::string, std::string> UnavailableAgentClient::environment(const AppModel &) const
{
    return m_processEnvironment;
}

} // namespace quorl
