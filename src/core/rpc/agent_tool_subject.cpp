#include "core/rpc/agent_tool_subject.h"

#include "core/json/decoding_error.h"

namespace quorl {

JSONValue encodeAgentToolSubject(const AgentToolSubject &subject)
{
    return JSONValue::makeObject({{"kind", subject.kind}, {"id", subject.id}});
}

AgentToolSubject decodeAgentToolSubject(const JSONValue &value, const std::string &codingPath)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPath,
                            "Expected an object but found another kind of value.");
    return AgentToolSubject{decodeString(value["kind"], codingPathAppending(codingPath, "kind")),
                            decodeString(value["id"], codingPathAppending(codingPath, "id"))};
}

} // namespace quorl
