#include "lifecycle/engine/tools/tool_arguments.h"

#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "core/text/text_lines.h"
#include "core/text/utf8_text.h"
#include "lifecycle/engine/tools/tool_schemas.h"
#include "record/uuid_text.h"

#include <QString>

#include <atomic>
#include <cmath>

namespace quorl {

namespace {

// Blanks only: a line break around an id is kept, so an id with one is
// refused rather than read.
std::string trimmedKeepingLineBreaks(const std::string &text)
{
    const QString wide = QString::fromStdString(text);
    qsizetype start = 0;
    qsizetype end = wide.size();
    while (start < end && wide[start].isSpace() && !isLineBreak(wide[start]))
        ++start;
    while (end > start && wide[end - 1].isSpace() && !isLineBreak(wide[end - 1]))
        --end;
    return wide.mid(start, end - start).toStdString();
}

std::atomic<ToolArguments::ReadWitness> readWitness = nullptr;

// "stories[1].subtasks[0]" as the schema spells it: "stories[].subtasks[]".
std::string schemaPath(const std::string &path)
{
    std::string spelt;
    bool inIndex = false;
    for (const char character : path) {
        if (character == '[')
            inIndex = true;
        else if (character == ']')
            inIndex = false;
        else if (inIndex)
            continue;
        spelt += character;
    }
    return spelt;
}

// 2^63, exactly representable as a double.
constexpr double wholeLimit = 9223372036854775808.0;

std::optional<std::int64_t> wholeNumber(const JSONValue &value, double least)
{
    const auto number = value.number();
    if (!number || !std::isfinite(*number) || std::floor(*number) != *number || *number < least
        || *number >= wholeLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

std::string_view readingWord(ToolArguments::Reading reading)
{
    switch (reading) {
    case ToolArguments::Reading::text:
        return "text";
    case ToolArguments::Reading::flag:
        return "true or false";
    case ToolArguments::Reading::whole:
        return "a whole number";
    case ToolArguments::Reading::count:
        return "a whole number above zero";
    case ToolArguments::Reading::object:
        return "an object";
    case ToolArguments::Reading::objects:
        return "a list of objects";
    case ToolArguments::Reading::texts:
        return "a list of texts";
    case ToolArguments::Reading::any:
        return "any value";
    }
    return "";
}

bool schemaReads(const JSONValue &schema, ToolArguments::Reading reading)
{
    using Reading = ToolArguments::Reading;
    const std::string type = schema["type"].string().value_or("");
    switch (reading) {
    case Reading::text:
        return type == "string";
    case Reading::flag:
        return type == "boolean";
    case Reading::whole:
        return type == "integer" && schema["minimum"].number() == 0.0;
    case Reading::count:
        return type == "integer" && schema["minimum"].number() == 1.0;
    case Reading::object:
        return type == "object";
    case Reading::objects:
        return type == "array" && schema["items"]["type"].string() == "object";
    case Reading::texts:
        return type == "array" && schema["items"]["type"].string() == "string";
    case Reading::any:
        return true;
    }
    return false;
}

} // namespace

ToolArguments::ToolArguments(std::string tool, JSONValue value)
    : m_tool(std::move(tool)), m_value(std::move(value)), m_schema(toolInputSchema(m_tool))
{
}

ToolArguments::ToolArguments(std::string tool, JSONValue value, std::string path, const JSONValue *schema)
    : m_tool(std::move(tool)), m_value(std::move(value)), m_path(std::move(path)), m_schema(schema)
{
}

ToolArguments ToolArguments::ofCall(std::string tool, JSONValue value)
{
    ToolArguments arguments(std::move(tool), std::move(value));
    if (arguments.m_schema)
        arguments.refuseUnknownKeys(arguments.m_value, *arguments.m_schema, {});
    return arguments;
}

void ToolArguments::refuseUnknownKeys(const JSONValue &value, const JSONValue &schema, const std::string &path) const
{
    if (const JSONValue *items = &schema["items"]; value.kind() == JSONValue::Kind::array && items->isObject()) {
        const auto &elements = value.array();
        for (std::size_t index = 0; index < elements.size(); ++index)
            refuseUnknownKeys(elements[index], *items, path + "[" + std::to_string(index) + "]");
        return;
    }
    const JSONValue::Object *members = value.objectMembers();
    if (!members || schema["type"].string() != "object")
        return;
    for (const auto &[key, member] : *members) {
        const std::string name = path.empty() ? key : path + "." + key;
        const JSONValue &property = schema["properties"][key];
        if (!property.isObject())
            refuse(name, "is not an argument of this tool");
        refuseUnknownKeys(member, property, name);
    }
}

// A read the schema does not offer is a fault of Quorl's, never of the
// agent's call; it fails the call rather than read a key the agent was
// never told of.
const JSONValue *ToolArguments::declared(std::string_view key, Reading reading) const
{
    if (const ReadWitness witness = readWitness.load())
        witness(m_tool, schemaPath(name(key)));
    if (!m_schema)
        return nullptr;
    const JSONValue &property = (*m_schema)["properties"][key];
    if (!property.isObject())
        throw QuorlError(m_tool + ": Quorl reads " + name(key) + ", which its tool catalogue does not offer.");
    if (!schemaReads(property, reading))
        throw QuorlError(m_tool + ": Quorl reads " + name(key) + " as " + std::string(readingWord(reading))
                         + ", which its tool catalogue offers otherwise.");
    return &property;
}

void ToolArguments::offersWords(std::string_view key, const std::vector<std::string_view> &words) const
{
    const JSONValue *property = declared(key, Reading::text);
    if (const ReadWitness witness = readWitness.load())
        witness(m_tool, schemaPath(name(key)) + std::string(wordsRead));
    if (!property)
        return;
    const auto &offered = (*property)["enum"].array();
    bool same = offered.size() == words.size();
    for (std::size_t index = 0; same && index < words.size(); ++index)
        same = offered[index].string() == std::string(words[index]);
    if (!same)
        throw QuorlError(m_tool + ": Quorl reads " + name(key)
                         + " as one of other words than its tool catalogue offers.");
}

void ToolArguments::setReadWitness(ReadWitness witness)
{
    readWitness.store(witness);
}

std::string ToolArguments::name(std::string_view key) const
{
    return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
}

void ToolArguments::refuse(const std::string &name, const std::string &problem) const
{
    throw QuorlError(m_tool + ": " + name + " " + problem + ".");
}

void ToolArguments::refuseChoice(std::string_view key, const std::string &text) const
{
    refuse(name(key), "\u2018" + text + "\u2019 is not one of the choices");
}

const JSONValue *ToolArguments::member(std::string_view key) const
{
    const JSONValue::Object *members = m_value.objectMembers();
    if (!members)
        return nullptr;
    const auto found = members->find(std::string(key));
    if (found == members->end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

bool ToolArguments::has(std::string_view key) const
{
    declared(key, Reading::any);
    return member(key) != nullptr;
}

const JSONValue &ToolArguments::raw(std::string_view key) const
{
    declared(key, Reading::any);
    static const JSONValue absent;
    const JSONValue *found = member(key);
    return found ? *found : absent;
}

std::string ToolArguments::text(std::string_view key) const
{
    const auto text = optionalText(key);
    if (!text)
        refuse(name(key), "is missing");
    if (isBlankText(*text))
        refuse(name(key), "cannot be empty");
    return *text;
}

std::optional<std::string> ToolArguments::optionalText(std::string_view key) const
{
    const JSONValue *property = declared(key, Reading::text);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    auto text = found->string();
    if (!text)
        refuse(name(key), "must be text");
    // What the catalogue bounds, such as every title and name an agent
    // writes, is refused past its bound: a title of a megabyte would become
    // a conversation's title, measured at every repaint of every list
    // showing it.
    if (property)
        if (const std::optional<double> limit = (*property)["maxLength"].number();
            limit && double(codePointCount(*text)) > *limit)
            refuse(name(key), "is longer than " + std::to_string(std::int64_t(*limit)) + " characters");
    return text;
}

bool ToolArguments::flag(std::string_view key) const
{
    if (const auto flag = optionalFlag(key))
        return *flag;
    refuse(name(key), "is missing");
}

std::optional<bool> ToolArguments::optionalFlag(std::string_view key) const
{
    declared(key, Reading::flag);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::boolean)
        refuse(name(key), "must be true or false");
    return found->boolean();
}

std::optional<std::int64_t> ToolArguments::optionalWhole(std::string_view key) const
{
    declared(key, Reading::whole);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    const auto whole = wholeNumber(*found, 0);
    if (!whole)
        refuse(name(key), "must be a whole number");
    return whole;
}

std::optional<std::int64_t> ToolArguments::optionalCount(std::string_view key) const
{
    declared(key, Reading::count);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    const auto count = wholeNumber(*found, 1);
    if (!count)
        refuse(name(key), "must be a whole number above zero");
    return count;
}

QUuid ToolArguments::id(std::string_view key) const
{
    const std::string written = text(key);
    if (const auto id = uuidFromText(trimmedKeepingLineBreaks(written)))
        return *id;
    refuse(name(key), "\u2018" + written + "\u2019 is not a record id");
}

ToolArguments ToolArguments::object(std::string_view key) const
{
    if (auto nested = optionalObject(key))
        return std::move(*nested);
    refuse(name(key), "is missing");
}

std::optional<ToolArguments> ToolArguments::optionalObject(std::string_view key) const
{
    const JSONValue *schema = declared(key, Reading::object);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (!found->isObject())
        refuse(name(key), "must be an object");
    return ToolArguments(m_tool, *found, name(key), schema);
}

std::vector<ToolArguments> ToolArguments::list(std::string_view key) const
{
    if (auto elements = optionalList(key))
        return std::move(*elements);
    refuse(name(key), "is missing");
}

std::optional<std::vector<ToolArguments>> ToolArguments::optionalList(std::string_view key) const
{
    const JSONValue *schema = declared(key, Reading::objects);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::array)
        refuse(name(key), "must be a list");
    std::vector<ToolArguments> elements;
    const auto &array = found->array();
    for (std::size_t index = 0; index < array.size(); ++index) {
        const std::string elementName = name(key) + "[" + std::to_string(index) + "]";
        if (!array[index].isObject())
            refuse(elementName, "must be an object");
        elements.push_back(ToolArguments(m_tool, array[index], elementName, schema ? &(*schema)["items"] : nullptr));
    }
    return elements;
}

std::optional<std::vector<std::string>> ToolArguments::strings(std::string_view key, bool blankAllowed) const
{
    declared(key, Reading::texts);
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::array)
        refuse(name(key), "must be a list");
    std::vector<std::string> texts;
    const auto &array = found->array();
    for (std::size_t index = 0; index < array.size(); ++index) {
        auto text = array[index].string();
        if (!text || (!blankAllowed && isBlankText(*text)))
            refuse(name(key) + "[" + std::to_string(index) + "]", "must be text");
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::optional<std::vector<std::string>> ToolArguments::optionalStrings(std::string_view key) const
{
    return strings(key, true);
}

std::vector<std::string> ToolArguments::texts(std::string_view key) const
{
    if (auto texts = optionalTexts(key))
        return std::move(*texts);
    refuse(name(key), "is missing");
}

std::optional<std::vector<std::string>> ToolArguments::optionalTexts(std::string_view key) const
{
    return strings(key, false);
}

} // namespace quorl
