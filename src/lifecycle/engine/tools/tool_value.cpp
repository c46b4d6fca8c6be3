#include "lifecycle/engine/tools/tool_value.h"

#include "lifecycle/engine/tools/tool_result.h"
#include "record/sql_value.h"

namespace quorl {

JSONValue ToolValue::json() const
{
    switch (m_payload.index()) {
    case 0:
        return JSONValue(storedUUID(std::get<0>(m_payload)));
    case 1:
        return JSONValue(std::get<1>(m_payload));
    case 2:
        return JSONValue(std::get<2>(m_payload));
    case 3:
        return JSONValue(std::get<3>(m_payload));
    case 4: {
        JSONValue::Array elements;
        for (const ToolValue &element : std::get<4>(m_payload))
            elements.push_back(element.json());
        return JSONValue(std::move(elements));
    }
    default: {
        JSONValue::Object members;
        for (const auto &[key, member] : std::get<5>(m_payload))
            members.emplace(key, member.json());
        return JSONValue(std::move(members));
    }
    }
}

ToolResult::ToolResult(std::initializer_list<Member> members) : ToolResult(std::vector<Member>(members)) {}

ToolResult::ToolResult(const std::vector<Member> &members)
{
    for (const auto &[key, value] : members)
        if (value)
            m_json.set(key, value->json());
}

} // namespace quorl
