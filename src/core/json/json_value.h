#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorl {

// A failure of reading or writing JSON text; its message is the reader's or
// writer's own and passes through to the person unchanged.
class JSONError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any JSON document held in memory without a fixed schema. A plain value:
// copies are independent. Every number is a double, as JSON itself allows,
// so integers are exact only up to 2^53.
class JSONValue {
public:
    using Object = std::map<std::string, JSONValue>;
    using Array = std::vector<JSONValue>;

    enum class Kind { object, array, string, number, boolean, null };

    // The payload's copies, moves and conversions are generated once, in
    // the source, rather than in every file that passes a value along.
    JSONValue() noexcept;
    JSONValue(const JSONValue &other);
    JSONValue(JSONValue &&other) noexcept;
    JSONValue &operator=(const JSONValue &other);
    JSONValue &operator=(JSONValue &&other) noexcept;
    ~JSONValue();

    JSONValue(std::nullptr_t);
    JSONValue(bool flag);
    JSONValue(double number);
    JSONValue(int number);
    JSONValue(std::int64_t number);
    JSONValue(std::string text);
    JSONValue(std::string_view text);
    JSONValue(const char *text);
    JSONValue(Array elements);
    JSONValue(Object members);

    static JSONValue makeObject(std::initializer_list<std::pair<const std::string, JSONValue>> members = {});
    static JSONValue makeArray(std::initializer_list<JSONValue> elements = {});

    // Reads one JSON value (a bare scalar at the top level included). Throws
    // JSONError with the reader's message when the text is not valid JSON.
    static JSONValue decode(std::string_view text);

    // Writes compact JSON text. Integral numbers below 2^53 in magnitude are
    // written as plain integers so ids and error codes stay integers on the
    // wire. Throws JSONError for NaN or infinite numbers, and for a key or
    // text that is not UTF-8 with a sentence that quotes it.
    std::string encode() const;

    // Pretty-printed JSON with sorted keys, for showing to the person; the
    // empty text when the value cannot be written.
    std::string formatted() const;

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isObject() const { return kind() == Kind::object; }

    // The member under `key`; null when this is not an object or has no
    // such member, so a missing member reads like a null one.
    const JSONValue &operator[](std::string_view key) const;

    std::optional<std::string> string() const;
    std::optional<double> number() const;
    // Present only for an integral number inside the signed 64-bit range.
    std::optional<std::int64_t> integer() const;
    // True only for a bool holding true.
    bool boolean() const;
    // The elements of an array; empty for every other case.
    const Array &array() const;
    // The members of an object, or nullptr for every other case.
    const Object *objectMembers() const;

    // Adds or replaces a member; turns a non-object value into an object.
    void set(std::string key, JSONValue value);
    // Adds an element at the end; turns a non-array value into an array.
    void append(JSONValue element);

    // Strings compare under Unicode canonical equivalence; numbers as doubles.
    friend bool operator==(const JSONValue &lhs, const JSONValue &rhs);

private:
    // Declared in the order of Kind. Every constructor, in the source, sets
    // it: an initializer here would make each includer generate the
    // variant's construction and destruction.
    std::variant<Object, Array, std::string, double, bool, std::monostate> m_payload;
};

} // namespace quorl
