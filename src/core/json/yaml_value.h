#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct YAMLMember;

// One loaded YAML value. Plain scalars are resolved by the YAML 1.1 rules
// people expect of frontmatter (yes/no are booleans, an empty value is null);
// quoted scalars are always text. Mappings keep their members in file order,
// keys as loaded values, so a caller can tell a mapping with text keys from
// one keyed by numbers.
struct YAMLValue {
    enum class Kind { null, boolean, integer, floating, timestamp, string, sequence, mapping };

    Kind kind = Kind::null;
    bool flag = false;
    std::int64_t integer = 0;
    // The scalar as written for floats and timestamps (so they are written
    // back as they were read), the content for texts.
    std::string text;
    std::vector<YAMLValue> items;
    std::vector<YAMLMember> members;

    static YAMLValue makeString(std::string text);
    static YAMLValue makeInteger(std::int64_t number);
    static YAMLValue makeSequence(std::vector<YAMLValue> items);
    // A sequence of the texts, each a text scalar.
    static YAMLValue makeStringList(const std::vector<std::string> &texts);
    static YAMLValue makeMapping();

    bool isString() const { return kind == Kind::string; }
    bool isMapping() const { return kind == Kind::mapping; }
    // A mapping whose every key is text.
    bool isNamedMapping() const;
    // A sequence whose every element is text.
    bool isStringList() const;

    // The member under the text key, or null when there is none.
    const YAMLValue *find(std::string_view key) const;
    YAMLValue *find(std::string_view key);
    // Sets or adds the member under the text key.
    void set(std::string_view key, YAMLValue value);
    void remove(std::string_view key);

    // Mappings are equal with their members in any order.
    bool operator==(const YAMLValue &other) const;
};

struct YAMLMember {
    YAMLValue key;
    YAMLValue value;
    bool operator==(const YAMLMember &other) const = default;
};

// A failure of libyaml's loader, as the library describes it.
class YAMLLoadError : public std::runtime_error {
public:
    enum class Stage { reader, scanner, parser, composer, other };
    YAMLLoadError(Stage stage, std::string problem, std::size_t line, std::size_t column);

    Stage stage;
    std::string problem;
    // Zero-based, as libyaml counts them.
    std::size_t line;
    std::size_t column;
};

// A failure of libyaml's emitter.
class YAMLEmitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the first document of the text; an empty text loads as null.
// Throws YAMLLoadError, also for sequences and mappings nested more than 64
// levels deep.
YAMLValue loadYAML(std::string_view text);

// One block-style document without markers: keys of every mapping sorted by
// code point, indent 2, width 80, "\n" line ends, non-ASCII characters
// escaped, and every text that would load back as another type single-
// quoted. Throws YAMLEmitError.
std::string emitYAML(const YAMLValue &value);

// What a plain scalar with this text loads as: the one resolver the loader
// and the emitter's quoting share.
YAMLValue resolvePlainScalar(std::string_view text);

} // namespace quorl
