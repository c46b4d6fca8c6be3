#pragma once

#include "core/json/json_value.h"
#include "core/rpc/agent_tool_subject.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace quorl {

// One call of an application tool by an agent. Built from parts it is
// taken as it is; built from the bridge's "tool/call" parameters it is
// checked: the conversation and tool are non-empty, the arguments are an
// object, a role is non-empty, a subject has a non-empty kind and id.
struct AgentToolCall {
    std::string conversationId;
    std::string tool;
    JSONValue arguments;
    std::optional<std::string> role;
    std::optional<AgentToolSubject> subject;

    // Throws QuorlError with the sentence of the first check that fails.
    static AgentToolCall from(const JSONValue &parameters);

    friend bool operator==(const AgentToolCall &, const AgentToolCall &) = default;
};

// Answers the tool calls of one project's conversations.
class AgentToolHandler {
public:
    virtual ~AgentToolHandler() = default;
    virtual QCoro::Task<JSONValue> call(AgentToolCall call) = 0;
};

} // namespace quorl
