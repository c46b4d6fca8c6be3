#pragma once

#include "core/json/json_value.h"
#include "lifecycle/engine/tools/tool_value.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

// The JSON object a tool handler answers with. Members without a value are
// left out, so a handler lists its optional members unconditionally; a
// later member of the same key replaces an earlier one.
class ToolResult {
public:
    using Member = std::pair<std::string, std::optional<ToolValue>>;

    ToolResult(std::initializer_list<Member> members);
    explicit ToolResult(const std::vector<Member> &members);

    const JSONValue &json() const { return m_json; }
    operator JSONValue() const { return m_json; }

private:
    JSONValue m_json = JSONValue::makeObject();
};

} // namespace quorl
