#include "lifecycle/engine/tools/tool_schemas.h"

#include <QFile>

#include <map>
#include <string>

namespace quorl {

namespace {

JSONValue readCatalogue()
{
    QFile file(QStringLiteral(":/tool-catalogue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return JSONValue::makeObject({{"tools", JSONValue::makeArray()}});
    return JSONValue::decode(file.readAll().toStdString());
}

} // namespace

const JSONValue &toolCatalogue()
{
    static const JSONValue catalogue = readCatalogue();
    return catalogue;
}

const JSONValue *toolInputSchema(std::string_view tool)
{
    static const std::map<std::string, const JSONValue *, std::less<>> schemas = [] {
        std::map<std::string, const JSONValue *, std::less<>> byName;
        for (const JSONValue &entry : toolCatalogue()["tools"].array())
            if (const auto name = entry["name"].string())
                byName.emplace(*name, &entry["input"]);
        return byName;
    }();
    const auto found = schemas.find(tool);
    return found == schemas.end() ? nullptr : found->second;
}

} // namespace quorl
