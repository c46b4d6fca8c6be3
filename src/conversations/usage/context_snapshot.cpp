#include "conversations/usage/context_snapshot.h"

#include "core/json/decoding_error.h"
#include "core/json/state_json.h"

namespace quorl {
namespace {

std::optional<std::int64_t> atLeast(const JSONValue &value, std::int64_t least)
{
    const auto integer = value.integer();
    if (!integer || *integer < least)
        return std::nullopt;
    return integer;
}

} // namespace

std::optional<ContextSnapshot> ContextSnapshot::fromReply(const JSONValue &reply, Date now)
{
    const auto total = atLeast(reply["totalTokens"], 0);
    const auto capacity = atLeast(reply["maxTokens"], 1);
    if (!total || !capacity)
        return std::nullopt;
    ContextSnapshot snapshot;
    snapshot.total = *total;
    snapshot.capacity = *capacity;
    snapshot.model = reply["model"].string().value_or(unnamedModel);
    for (const JSONValue &element : reply["categories"].array()) {
        const auto name = element["name"].string();
        const auto tokens = atLeast(element["tokens"], 0);
        const auto kind = element["kind"].string();
        if (name && tokens && kind)
            snapshot.categories.push_back({*name, *tokens, *kind});
    }
    snapshot.compactThreshold = reply["autoCompactThreshold"].integer();
    if (reply["isAutoCompactEnabled"].kind() == JSONValue::Kind::boolean)
        snapshot.autoCompact = reply["isAutoCompactEnabled"].boolean();
    snapshot.captured = now;
    return snapshot;
}

JSONValue ContextSnapshot::encode() const
{
    JSONValue list = JSONValue::makeArray();
    for (const Category &category : categories)
        list.append(JSONValue::makeObject(
            {{"name", category.name}, {"tokens", category.tokens}, {"kind", category.kind}}));
    JSONValue value = JSONValue::makeObject({{"total", total},
                                             {"capacity", capacity},
                                             {"model", model},
                                             {"categories", std::move(list)},
                                             {"captured", referenceSeconds(captured)}});
    if (compactThreshold)
        value.set("compactThreshold", *compactThreshold);
    if (autoCompact)
        value.set("autoCompact", *autoCompact);
    return value;
}

ContextSnapshot ContextSnapshot::decode(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    ContextSnapshot snapshot;
    snapshot.total = requiredInteger(value, "total", path);
    snapshot.capacity = requiredInteger(value, "capacity", path);
    snapshot.model = requiredString(value, "model", path);
    const std::string listPath = codingPathAppending(path, "categories");
    if (requiredMember(value, "categories", path).kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, listPath, "Expected a list but found another kind of value.");
    const JSONValue::Array &elements = value["categories"].array();
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const std::string elementPath = codingPathAppending(listPath, std::to_string(index));
        requireObject(elements[index], elementPath);
        snapshot.categories.push_back({requiredString(elements[index], "name", elementPath),
                                       requiredInteger(elements[index], "tokens", elementPath),
                                       requiredString(elements[index], "kind", elementPath)});
    }
    snapshot.compactThreshold = optionalInteger(value, "compactThreshold", path);
    snapshot.autoCompact = optionalBool(value, "autoCompact", path);
    snapshot.captured = requiredDate(value, "captured", path);
    return snapshot;
}

} // namespace quorl
