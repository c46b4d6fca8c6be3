#include "lifecycle/engine/tool_arguments.h"

#include "core/quorl_error.h"
#include "record/uuid_text.h"

#include <QString>

#include <cmath>

namespace quorl {

namespace {

bool isBlank(const std::string &text)
{
    return QString::fromStdString(text).trimmed().isEmpty();
}

bool isLineBreak(QChar character)
{
    const char16_t unit = character.unicode();
    return unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == 0x85 || unit == 0x2028
           || unit == 0x2029;
}

// Blanks only: a line break around an id is kept, so an id with one is
// refused rather than read.
std::string trimmedOfBlanks(const std::string &text)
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

} // namespace

ToolArguments::ToolArguments(std::string tool, JSONValue value, std::string path)
    : m_tool(std::move(tool)), m_value(std::move(value)), m_path(std::move(path))
{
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

std::string ToolArguments::text(std::string_view key) const
{
    const auto text = optionalText(key);
    if (!text)
        refuse(name(key), "is missing");
    if (isBlank(*text))
        refuse(name(key), "cannot be empty");
    return *text;
}

std::optional<std::string> ToolArguments::optionalText(std::string_view key) const
{
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    auto text = found->string();
    if (!text)
        refuse(name(key), "must be text");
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
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::boolean)
        refuse(name(key), "must be true or false");
    return found->boolean();
}

std::optional<std::int64_t> ToolArguments::optionalWhole(std::string_view key) const
{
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
    if (const auto id = uuidFromText(trimmedOfBlanks(written)))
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
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (!found->isObject())
        refuse(name(key), "must be an object");
    return ToolArguments(m_tool, *found, name(key));
}

std::vector<ToolArguments> ToolArguments::list(std::string_view key) const
{
    if (auto elements = optionalList(key))
        return std::move(*elements);
    refuse(name(key), "is missing");
}

std::optional<std::vector<ToolArguments>> ToolArguments::optionalList(std::string_view key) const
{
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
        elements.emplace_back(m_tool, array[index], elementName);
    }
    return elements;
}

std::optional<std::vector<std::string>> ToolArguments::optionalStrings(std::string_view key) const
{
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::array)
        refuse(name(key), "must be a list");
    std::vector<std::string> texts;
    const auto &array = found->array();
    for (std::size_t index = 0; index < array.size(); ++index) {
        auto text = array[index].string();
        if (!text)
            refuse(name(key) + "[" + std::to_string(index) + "]", "must be text");
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::vector<std::string> ToolArguments::texts(std::string_view key) const
{
    if (auto texts = optionalTexts(key))
        return std::move(*texts);
    refuse(name(key), "is missing");
}

std::optional<std::vector<std::string>> ToolArguments::optionalTexts(std::string_view key) const
{
    const JSONValue *found = member(key);
    if (!found)
        return std::nullopt;
    if (found->kind() != JSONValue::Kind::array)
        refuse(name(key), "must be a list");
    std::vector<std::string> texts;
    const auto &array = found->array();
    for (std::size_t index = 0; index < array.size(); ++index) {
        auto text = array[index].string();
        if (!text || isBlank(*text))
            refuse(name(key) + "[" + std::to_string(index) + "]", "must be text");
        texts.push_back(std::move(*text));
    }
    return texts;
}

} // namespace quorl
