#pragma once

#include "core/json/json_value.h"
#include "record/store_enum.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The typed reader of a tool call's arguments. A key reads as absent when
// the value is not an object, has no such member or holds null. Every
// refusal is one sentence naming the tool and the argument's whole key path
// ("ask: options[1].title cannot be empty."), so the agent can mend its
// call. Nothing returned is trimmed, but for the text an id is parsed from.
class ToolArguments {
public:
    // The arguments of a call to the tool, each read held against its key's
    // schema in the catalogue the agent was offered: a read of a key, type
    // or word list other than the schema's fails as Quorl's own fault. A
    // name the catalogue lacks is read unchecked.
    ToolArguments(std::string tool, JSONValue value);
    // An agent's call: besides, a key the schema lacks is refused at once.
    static ToolArguments ofCall(std::string tool, JSONValue value);

    const std::string &tool() const { return m_tool; }
    const JSONValue &value() const { return m_value; }
    // Empty at the top level, else where `value` sits: "about", "options[1]".
    const std::string &path() const { return m_path; }

    // Not blank after trimming white space and line breaks.
    std::string text(std::string_view key) const;
    std::optional<std::string> optionalText(std::string_view key) const;
    bool flag(std::string_view key) const;
    std::optional<bool> optionalFlag(std::string_view key) const;
    // Integral, at least 0 and below 2^63.
    std::optional<std::int64_t> optionalWhole(std::string_view key) const;
    // Integral, at least 1 and below 2^63.
    std::optional<std::int64_t> optionalCount(std::string_view key) const;
    // Read as text, then trimmed of blanks (not of line breaks) and parsed
    // as a UUID in either letter case.
    QUuid id(std::string_view key) const;
    ToolArguments object(std::string_view key) const;
    std::optional<ToolArguments> optionalObject(std::string_view key) const;
    // A list of objects.
    std::vector<ToolArguments> list(std::string_view key) const;
    std::optional<std::vector<ToolArguments>> optionalList(std::string_view key) const;
    // A list of strings, empty ones included.
    std::optional<std::vector<std::string>> optionalStrings(std::string_view key) const;
    // A list of strings none of which is blank.
    std::vector<std::string> texts(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalTexts(std::string_view key) const;
    // Whether the key is there and not null.
    bool has(std::string_view key) const;
    // The member as sent, for a handler that takes more than one form of
    // it; null when absent.
    const JSONValue &raw(std::string_view key) const;

    // One of a stored word list's raw values, matched exactly.
    template<StoreEnum E>
    E choice(std::string_view key) const
    {
        if (auto chosen = optionalChoice<E>(key))
            return *chosen;
        refuse(name(key), "is missing");
    }
    template<StoreEnum E>
    std::optional<E> optionalChoice(std::string_view key) const
    {
        offersWords(key, storeEnumRawValues<E>());
        const auto text = optionalText(key);
        if (!text)
            return std::nullopt;
        if (auto chosen = fromRawValue<E>(*text))
            return chosen;
        refuseChoice(key, *text);
    }

    // Holds the words a handler takes for a text key against the word list
    // the catalogue offers for it, for a handler that matches the text
    // itself and refuses other words in its own sentence; the choice
    // readers hold their enumeration so.
    void offersWords(std::string_view key, const std::vector<std::string_view> &words) const;

    // The argument's name in refusals: the key, below `path` when there is one.
    std::string name(std::string_view key) const;
    // Throws tool + ": " + name + " " + problem + ".".
    [[noreturn]] void refuse(const std::string &name, const std::string &problem) const;

    // How a handler reads a key, held against the key's schema.
    enum class Reading { text, flag, whole, count, object, objects, texts, any };

    // Told of each key a call read by its tool's schema, under its path in
    // the schema's form ("stories[].title"), so that the tests can hold the
    // keys the handlers read against the keys the catalogue offers; a key
    // whose words were held against its word list is told once more, its
    // path followed by wordsRead. Set once, before any call is read.
    using ReadWitness = void (*)(std::string_view tool, std::string_view keyPath);
    static constexpr std::string_view wordsRead = " (words)";
    static void setReadWitness(ReadWitness witness);

private:
    ToolArguments(std::string tool, JSONValue value, std::string path, const JSONValue *schema);
    // The key's schema; throws when the schema offers no such key or
    // another type. None when these arguments are read without a schema.
    const JSONValue *declared(std::string_view key, Reading reading) const;
    // Refuses the first key at any depth that the schema does not offer.
    void refuseUnknownKeys(const JSONValue &value, const JSONValue &schema, const std::string &path) const;
    // The member under the key, or none when it reads as absent.
    const JSONValue *member(std::string_view key) const;
    std::optional<std::vector<std::string>> strings(std::string_view key, bool blankAllowed) const;
    [[noreturn]] void refuseChoice(std::string_view key, const std::string &text) const;

    std::string m_tool;
    JSONValue m_value;
    std::string m_path;
    const JSONValue *m_schema = nullptr;
};

} // namespace quorl
