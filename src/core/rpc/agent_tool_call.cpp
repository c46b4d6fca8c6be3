#include "core/rpc/agent_tool_call.h"

#include "core/quorl_error.h"

namespace quorl {
namespace {

std::optional<std::string> nonEmptyString(const JSONValue &value)
{
    auto text = value.string();
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> roleOf(const JSONValue &value)
{
    if (value.isNull())
        return std::nullopt;
    auto role = nonEmptyString(value);
    if (!role)
        throw QuorlError("A Quorl tool call's role must be a name.");
    return role;
}

std::optional<AgentToolSubject> subjectOf(const JSONValue &value)
{
    if (value.isNull())
        return std::nullopt;
    auto kind = nonEmptyString(value["kind"]);
    auto id = nonEmptyString(value["id"]);
    if (!kind || !id)
        throw QuorlError("A Quorl tool call's subject needs a kind and an id.");
    return AgentToolSubject{std::move(*kind), std::move(*id)};
}

} // namespace

AgentToolCall AgentToolCall::from(const JSONValue &parameters)
{
    auto conversationId = nonEmptyString(parameters["conversationId"]);
    auto tool = nonEmptyString(parameters["tool"]);
    if (!conversationId || !tool)
        throw QuorlError("A Quorl tool call needs a conversation and a tool.");
    const JSONValue &arguments = parameters["arguments"];
    if (!arguments.isObject())
        throw QuorlError("Quorl tool arguments must be an object.");
    auto role = roleOf(parameters["role"]);
    auto subject = subjectOf(parameters["subject"]);
    return AgentToolCall{std::move(*conversationId), std::move(*tool), arguments, std::move(role),
                         std::move(subject)};
}

} // namespace quorl
