#include "core/json_value.h"

#include <QString>

#include <cmath>
#include <nlohmann/json.hpp>

namespace quorl {
namespace {

// Deeper documents are refused rather than risking the stack in the
// recursive walks below; no agent message comes near this.
constexpr std::size_t maxNestingDepth = 512;
constexpr double twoToThe53 = 9007199254740992.0;
constexpr double twoToThe63 = 9223372036854775808.0;

// Builds a JSONValue straight from the reader's events, without an
// intermediate document.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(JSONValue()); }
    bool boolean(bool flag) override { return add(JSONValue(flag)); }
    bool number_integer(number_integer_t number) override { return add(JSONValue(static_cast<double>(number))); }
    bool number_unsigned(number_unsigned_t number) override { return add(JSONValue(static_cast<double>(number))); }
    bool number_float(number_float_t number, const string_t &) override { return add(JSONValue(number)); }
    bool string(string_t &text) override { return add(JSONValue(std::move(text))); }
    bool binary(binary_t &) override { return fail("JSON text cannot hold binary values."); }

    bool start_object(std::size_t) override { return open(JSONValue::Object()); }
    bool key(string_t &name) override
    {
        m_open.back().key = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JSONValue::Array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) override
    {
        return fail(error.what());
    }

    JSONValue takeResult() { return std::move(m_result); }
    const std::string &error() const { return m_error; }

private:
    struct Frame {
        JSONValue container;
        std::string key;
    };

    bool fail(std::string message)
    {
        m_error = std::move(message);
        return false;
    }

    bool open(JSONValue container)
    {
        if (m_open.size() >= maxNestingDepth)
            return fail("JSON text is nested more than 512 levels deep.");
        m_open.push_back({std::move(container), {}});
        return true;
    }

    bool close()
    {
        JSONValue finished = std::move(m_open.back().container);
        m_open.pop_back();
        return add(std::move(finished));
    }

    bool add(JSONValue value)
    {
        if (m_open.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame &top = m_open.back();
        if (top.container.isObject())
            top.container.set(std::move(top.key), std::move(value));
        else
            top.container.append(std::move(value));
        return true;
    }

    std::vector<Frame> m_open;
    JSONValue m_result;
    std::string m_error;
};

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

JSONValue JSONValue::decode(std::string_view text)
{
    // The reader takes a NUL byte for the end of the text, so "123" and a
    // NUL would pass as 123 whatever follows; JSON text holds no raw NUL
    // anywhere, inside strings or between tokens.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw JSONError("The JSON text holds a NUL byte at offset " + std::to_string(nul) + ".");
    ValueBuilder builder;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder))
        throw JSONError(builder.error());
    return builder.takeResult();
}

std::string JSONValue::encode() const
{
    try {
        return toNlohmann(*this).dump();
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
