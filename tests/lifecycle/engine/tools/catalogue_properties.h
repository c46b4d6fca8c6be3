#pragma once

#include "core/json/json_value.h"
#include "lifecycle/engine/tools/tool_schemas.h"

#include <functional>
#include <string>

namespace quorl::testing {

// Every argument the tool catalogue offers, at any depth, with its path as
// "tool.argument" ("tool.list[].member" inside a list of objects), its own
// key and its schema.
inline void forEachCatalogueArgument(
    const std::function<void(const std::string &path, const std::string &key, const JSONValue &schema)> &visit)
{
    const std::function<void(const std::string &, const JSONValue &)> walk = [&](const std::string &prefix,
                                                                               const JSONValue &properties) {
        for (const auto &[key, schema] : *properties.objectMembers()) {
            visit(prefix + key, key, schema);
            if (schema["properties"].objectMembers())
                walk(prefix + key + ".", schema["properties"]);
            if (schema["items"]["properties"].objectMembers())
                walk(prefix + key + "[].", schema["items"]["properties"]);
        }
    };
    for (const JSONValue &tool : toolCatalogue()["tools"].array())
        walk(tool["name"].string().value_or("") + ".", tool["input"]["properties"]);
}

} // namespace quorl::testing
