#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The JSON value with which the project settings file is rewritten without
// disturbing what the application does not own: objects are member lists in
// their source order, a repeated key keeps both members, and a number keeps
// the exact text it was written with (never converted, so 1 and 1.0 differ).
// Equality is structural.
class OrderedJSON {
public:
    enum class Kind { object, array, string, number, boolean, null };
    struct Member;

    // Deeper nesting is refused when parsing, so no file can exhaust the
    // stack of the recursive parser, renderer or destructor.
    static constexpr int maximumDepth = 512;

    OrderedJSON() = default;
    // The empty object and array are functions of their own: a default
    // argument would make a list before Member is complete, which Clang
    // refuses.
    static OrderedJSON object();
    static OrderedJSON object(std::vector<Member> members);
    static OrderedJSON array();
    static OrderedJSON array(std::vector<OrderedJSON> elements);
    static OrderedJSON string(std::string text);
    static OrderedJSON number(std::string text);
    static OrderedJSON boolean(bool value);

    // The one value the whole text holds, with only whitespace around it.
    // Throws QuorlError "<reason> at byte <N> of <document>."; a reader
    // that shows the failure away from the file's own page names the file.
    static OrderedJSON parse(std::string_view text, std::string_view document = "the settings file");

    Kind kind() const { return m_kind; }
    bool isObject() const { return m_kind == Kind::object; }
    // The text of a string or the source text of a number; empty otherwise.
    const std::string &text() const { return m_text; }
    bool booleanValue() const { return m_boolean; }
    const std::vector<Member> &members() const { return m_members; }
    const std::vector<OrderedJSON> &elements() const { return m_elements; }

    // The value of the first member with this key; none when there is no
    // such member or this is not an object.
    const OrderedJSON *operator[](std::string_view key) const;
    // On an object: replaces the first member with this key where it stands
    // (removes it when `value` is none), or appends a new member at the end.
    // Any other value is left as it is.
    void set(std::string_view key, std::optional<OrderedJSON> value);

    // JSON text nested `indent` levels deep, two spaces a level, with no
    // line feed at the end.
    std::string rendered(int indent) const;
    // A JSON string literal for the text, quotation marks included.
    static std::string quoted(std::string_view text);

    friend bool operator==(const OrderedJSON &lhs, const OrderedJSON &rhs);

private:
    void render(std::string &out, int indent) const;

    Kind m_kind = Kind::null;
    std::string m_text;
    bool m_boolean = false;
    std::vector<Member> m_members;
    std::vector<OrderedJSON> m_elements;
};

struct OrderedJSON::Member {
    std::string key;
    OrderedJSON value;

    friend bool operator==(const Member &, const Member &) = default;
};

} // namespace quorl
