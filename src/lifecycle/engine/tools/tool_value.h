#pragma once

#include "core/json/json_value.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorl {

// A value a tool handler puts into its result.
class ToolValue {
public:
    using List = std::vector<ToolValue>;
    using Object = std::map<std::string, ToolValue>;

    static ToolValue id(const QUuid &id) { return ToolValue(std::in_place_index<0>, id); }
    static ToolValue text(std::string text) { return ToolValue(std::in_place_index<1>, std::move(text)); }
    static ToolValue flag(bool flag) { return ToolValue(std::in_place_index<2>, flag); }
    static ToolValue count(std::int64_t count) { return ToolValue(std::in_place_index<3>, count); }
    static ToolValue list(List elements) { return ToolValue(std::in_place_index<4>, std::move(elements)); }
    static ToolValue object(Object members) { return ToolValue(std::in_place_index<5>, std::move(members)); }

    // Ids as lower-case text, the form agents are given everywhere.
    JSONValue json() const;

    bool operator==(const ToolValue &) const = default;

private:
    using Payload = std::variant<QUuid, std::string, bool, std::int64_t, List, Object>;
    // Made in place: a payload made apart and moved in left a moved-from
    // variant whose destruction GCC took for a read of an unset string.
    template<std::size_t kind, typename Value>
    ToolValue(std::in_place_index_t<kind> index, Value &&value) : m_payload(index, std::forward<Value>(value))
    {
    }

    Payload m_payload;
};

} // namespace quorl
