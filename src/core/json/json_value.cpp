#include "core/json/json_value.h"

#include "core/json/json_reader.h"
#include "core/text/utf8_text.h"

#include <QString>

#include <cmath>

#include <nlohmann/json.hpp>

namespace quorl {
namespace {

constexpr double twoToThe53 = 9007199254740992.0;
constexpr double twoToThe63 = 9223372036854775808.0;

nlohmann::json toNlohmann(const JSONValue &value)
{
    switch (value.kind()) {
    case JSONValue::Kind::object: {
        nlohmann::json members = nlohmann::json::object();
        for (const auto &[key, member] : *value.objectMembers())
            members.emplace(key, toNlohmann(member));
        return members;
    }
    case JSONValue::Kind::array: {
        nlohmann::json elements = nlohmann::json::array();
        for (const JSONValue &element : value.array())
            elements.push_back(toNlohmann(element));
        return elements;
    }
    case JSONValue::Kind::string:
        return *value.string();
    case JSONValue::Kind::number: {
        const double number = *value.number();
        if (!std::isfinite(number))
            throw JSONError("Invalid number value (NaN or infinity) in JSON write.");
        if (std::trunc(number) == number && std::fabs(number) < twoToThe53)
            return static_cast<std::int64_t>(number);
        return number;
    }
    case JSONValue::Kind::boolean:
        return value.boolean();
    case JSONValue::Kind::null:
        return nullptr;
    }
    return nullptr;
}

// The first key or text of the value that is not UTF-8, none when all are.
std::optional<std::string> firstInvalidText(const JSONValue &value)
{
    if (std::optional<std::string> text = value.string(); text && !isValidUTF8(*text))
        return text;
    if (const JSONValue::Object *members = value.objectMembers())
        for (const auto &[key, member] : *members) {
            if (!isValidUTF8(key))
                return key;
            if (std::optional<std::string> found = firstInvalidText(member))
                return found;
        }
    if (value.kind() == JSONValue::Kind::array)
        for (const JSONValue &element : value.array())
            if (std::optional<std::string> found = firstInvalidText(element))
                return found;
    return std::nullopt;
}

// Said of the text the writer refused: JSON carries only UTF-8, and what is
// not is mostly a folder or file name in another encoding, which the person
// can rename. A long text is quoted by its start.
std::string notUTF8Sentence(const std::string &text)
{
    constexpr std::size_t quoted = 240;
    std::string shown = replacingInvalidUTF8(text);
    if (shown.size() > quoted) {
        shown.resize(quoted);
        shown.resize(quoted - cutCharacterLength(shown));
        shown += "\u2026";
    }
    return "The name or text \"" + shown
           + "\" holds bytes that are not UTF-8 (shown as \uFFFD), and Quorl writes it only as UTF-8 text; rename "
             "the folder or file so named.";
}

bool isASCII(const std::string &text)
{
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

bool canonicallyEqual(const std::string &lhs, const std::string &rhs)
{
    if (lhs == rhs)
        return true;
    if (isASCII(lhs) && isASCII(rhs))
        return false;
    return QString::fromUtf8(lhs.data(), qsizetype(lhs.size())).normalized(QString::NormalizationForm_D)
        == QString::fromUtf8(rhs.data(), qsizetype(rhs.size())).normalized(QString::NormalizationForm_D);
}

const JSONValue nullValue;
const JSONValue::Array emptyArray;

} // namespace

JSONValue::JSONValue() noexcept : m_payload(std::monostate{}) {}
JSONValue::JSONValue(const JSONValue &other) = default;
JSONValue::JSONValue(JSONValue &&other) noexcept = default;
JSONValue &JSONValue::operator=(const JSONValue &other) = default;
JSONValue &JSONValue::operator=(JSONValue &&other) noexcept = default;
JSONValue::~JSONValue() = default;

JSONValue::JSONValue(std::nullptr_t) : m_payload(std::monostate{}) {}
JSONValue::JSONValue(bool flag) : m_payload(flag) {}
JSONValue::JSONValue(double number) : m_payload(number) {}
JSONValue::JSONValue(int number) : m_payload(static_cast<double>(number)) {}
JSONValue::JSONValue(std::int64_t number) : m_payload(static_cast<double>(number)) {}
JSONValue::JSONValue(std::string text) : m_payload(std::move(text)) {}
JSONValue::JSONValue(std::string_view text) : m_payload(std::string(text)) {}
JSONValue::JSONValue(const char *text) : m_payload(std::string(text)) {}
JSONValue::JSONValue(Array elements) : m_payload(std::move(elements)) {}
JSONValue::JSONValue(Object members) : m_payload(std::move(members)) {}

JSONValue JSONValue::makeObject(std::initializer_list<std::pair<const std::string, JSONValue>> members)
{
    return JSONValue(Object(members));
}

JSONValue JSONValue::makeArray(std::initializer_list<JSONValue> elements)
{
    return JSONValue(Array(elements));
}

JSONValue JSONValue::decode(std::string_view text)
{
    return readJSON(text);
}

std::string JSONValue::encode() const
{
    try {
        return toNlohmann(*this).dump();
    } catch (const nlohmann::json::type_error &error) {
        if (const std::optional<std::string> text = firstInvalidText(*this))
            throw JSONError(notUTF8Sentence(*text));
        throw JSONError(error.what());
    } catch (const nlohmann::json::exception &error) {
        throw JSONError(error.what());
    }
}

std::string JSONValue::formatted() const
{
    try {
        return toNlohmann(*this).dump(2);
    } catch (const std::exception &) {
        return {};
    }
}

const JSONValue &JSONValue::operator[](std::string_view key) const
{
    const Object *members = objectMembers();
    if (!members)
        return nullValue;
    const auto found = members->find(std::string(key));
    return found == members->end() ? nullValue : found->second;
}

std::optional<std::string> JSONValue::string() const
{
    if (const auto *text = std::get_if<std::string>(&m_payload))
        return *text;
    return std::nullopt;
}

std::optional<double> JSONValue::number() const
{
    if (const auto *number = std::get_if<double>(&m_payload))
        return *number;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::integer() const
{
    const auto *number = std::get_if<double>(&m_payload);
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number)
        return std::nullopt;
    if (*number < -twoToThe63 || *number >= twoToThe63)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

bool JSONValue::boolean() const
{
    const auto *flag = std::get_if<bool>(&m_payload);
    return flag && *flag;
}

const JSONValue::Array &JSONValue::array() const
{
    if (const auto *elements = std::get_if<Array>(&m_payload))
        return *elements;
    return emptyArray;
}

const JSONValue::Object *JSONValue::objectMembers() const
{
    return std::get_if<Object>(&m_payload);
}

void JSONValue::set(std::string key, JSONValue value)
{
    if (!isObject())
        m_payload = Object();
    std::get<Object>(m_payload).insert_or_assign(std::move(key), std::move(value));
}

void JSONValue::append(JSONValue element)
{
    if (kind() != Kind::array)
        m_payload = Array();
    std::get<Array>(m_payload).push_back(std::move(element));
}

bool operator==(const JSONValue &lhs, const JSONValue &rhs)
{
    if (lhs.kind() != rhs.kind())
        return false;
    switch (lhs.kind()) {
    case JSONValue::Kind::object:
        return *lhs.objectMembers() == *rhs.objectMembers();
    case JSONValue::Kind::array:
        return lhs.array() == rhs.array();
    case JSONValue::Kind::string:
        return canonicallyEqual(*lhs.string(), *rhs.string());
    case JSONValue::Kind::number:
        return *lhs.number() == *rhs.number();
    case JSONValue::Kind::boolean:
        return lhs.boolean() == rhs.boolean();
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

} // namespace quorl
