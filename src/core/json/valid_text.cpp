#include "core/json/valid_text.h"

#include "core/text/utf8_text.h"

namespace quorl {

JSONValue withValidText(JSONValue value)
{
    switch (value.kind()) {
    case JSONValue::Kind::string: {
        const std::string text = *value.string();
        return isValidUTF8(text) ? value : JSONValue(replacingInvalidUTF8(text));
    }
    case JSONValue::Kind::array: {
        JSONValue::Array elements;
        elements.reserve(value.array().size());
        for (const JSONValue &element : value.array())
            elements.push_back(withValidText(element));
        return JSONValue(std::move(elements));
    }
    case JSONValue::Kind::object: {
        JSONValue::Object members;
        for (const auto &[key, member] : *value.objectMembers())
            members.insert_or_assign(isValidUTF8(key) ? key : replacingInvalidUTF8(key), withValidText(member));
        return JSONValue(std::move(members));
    }
    default:
        return value;
    }
}

} // namespace quorl
