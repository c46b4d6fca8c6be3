#include "project/ordered_json.h"

#include <algorithm>

namespace quorl {

OrderedJSON OrderedJSON::object()
{
    OrderedJSON value;
    value.m_kind = Kind::object;
    return value;
}

OrderedJSON OrderedJSON::object(std::vector<Member> members)
{
    OrderedJSON value;
    value.m_kind = Kind::object;
    value.m_members = std::move(members);
    return value;
}

OrderedJSON OrderedJSON::array()
{
    OrderedJSON value;
    value.m_kind = Kind::array;
    return value;
}

OrderedJSON OrderedJSON::array(std::vector<OrderedJSON> elements)
{
    OrderedJSON value;
    value.m_kind = Kind::array;
    value.m_elements = std::move(elements);
    return value;
}

OrderedJSON OrderedJSON::string(std::string text)
{
    OrderedJSON value;
    value.m_kind = Kind::string;
    value.m_text = std::move(text);
    return value;
}

OrderedJSON OrderedJSON::number(std::string text)
{
    OrderedJSON value;
    value.m_kind = Kind::number;
    value.m_text = std::move(text);
    return value;
}

OrderedJSON OrderedJSON::boolean(bool flag)
{
    OrderedJSON value;
    value.m_kind = Kind::boolean;
    value.m_boolean = flag;
    return value;
}

bool operator==(const OrderedJSON &lhs, const OrderedJSON &rhs)
{
    if (lhs.m_kind != rhs.m_kind)
        return false;
    switch (lhs.m_kind) {
    case OrderedJSON::Kind::object:
        return lhs.m_members == rhs.m_members;
    case OrderedJSON::Kind::array:
        return lhs.m_elements == rhs.m_elements;
    case OrderedJSON::Kind::string:
    case OrderedJSON::Kind::number:
        return lhs.m_text == rhs.m_text;
    case OrderedJSON::Kind::boolean:
        return lhs.m_boolean == rhs.m_boolean;
    case OrderedJSON::Kind::null:
        return true;
    }
    return false;
}

const OrderedJSON *OrderedJSON::operator[](std::string_view key) const
{
    if (m_kind != Kind::object)
        return nullptr;
    const auto found = std::find_if(m_members.begin(), m_members.end(),
                                    [key](const Member &member) { return member.key == key; });
    return found == m_members.end() ? nullptr : &found->value;
}

void OrderedJSON::set(std::string_view key, std::optional<OrderedJSON> value)
{
    if (m_kind != Kind::object)
        return;
    const auto found = std::find_if(m_members.begin(), m_members.end(),
                                    [key](const Member &member) { return member.key == key; });
    if (found == m_members.end()) {
        if (value)
            m_members.push_back(Member{std::string(key), std::move(*value)});
    } else if (value) {
        found->value = std::move(*value);
    } else {
        m_members.erase(found);
    }
}

std::string OrderedJSON::rendered(int indent) const
{
    std::string out;
    render(out, indent);
    return out;
}

void OrderedJSON::render(std::string &out, int indent) const
{
    const auto newLineAt = [&out](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (m_kind) {
    case Kind::null:
        out += "null";
        return;
    case Kind::boolean:
        out += m_boolean ? "true" : "false";
        return;
    case Kind::number:
        out += m_text;
        return;
    case Kind::string:
        out += quoted(m_text);
        return;
    case Kind::object:
        if (m_members.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (std::size_t index = 0; index < m_members.size(); ++index) {
            if (index > 0)
                out += ',';
            newLineAt(indent + 1);
            out += quoted(m_members[index].key);
            out += ": ";
            m_members[index].value.render(out, indent + 1);
        }
        newLineAt(indent);
        out += '}';
        return;
    case Kind::array:
        if (m_elements.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t index = 0; index < m_elements.size(); ++index) {
            if (index > 0)
                out += ',';
            newLineAt(indent + 1);
            m_elements[index].render(out, indent + 1);
        }
        newLineAt(indent);
        out += ']';
        return;
    }
}

std::string OrderedJSON::quoted(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 0x08: out += "\\b"; break;
        case 0x09: out += "\\t"; break;
        case 0x0A: out += "\\n"; break;
        case 0x0C: out += "\\f"; break;
        case 0x0D: out += "\\r"; break;
        default:
            // Bytes of multi-byte characters are all 0x80 or above, so the
            // text's UTF-8 passes through unchanged.
            if (byte < 0x20) {
                out += "\\u00";
                out += hexDigits[byte >> 4];
                out += hexDigits[byte & 0x0F];
            } else {
                out += character;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace quorl
