#include "core/json/yaml_value.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

#include <yaml.h>

namespace quorl {

YAMLValue YAMLValue::makeString(std::string text)
{
    YAMLValue value;
    value.kind = Kind::string;
    value.text = std::move(text);
    return value;
}

YAMLValue YAMLValue::makeInteger(std::int64_t number)
{
    YAMLValue value;
    value.kind = Kind::integer;
    value.integer = number;
    return value;
}

YAMLValue YAMLValue::makeSequence(std::vector<YAMLValue> items)
{
    YAMLValue value;
    value.kind = Kind::sequence;
    value.items = std::move(items);
    return value;
}

YAMLValue YAMLValue::makeStringList(const std::vector<std::string> &texts)
{
    std::vector<YAMLValue> items;
    items.reserve(texts.size());
    for (const std::string &text : texts)
        items.push_back(makeString(text));
    return makeSequence(std::move(items));
}

YAMLValue YAMLValue::makeMapping()
{
    YAMLValue value;
    value.kind = Kind::mapping;
    return value;
}

bool YAMLValue::isNamedMapping() const
{
    return kind == Kind::mapping &&
           std::all_of(members.begin(), members.end(), [](const YAMLMember &member) { return member.key.isString(); });
}

bool YAMLValue::isStringList() const
{
    return kind == Kind::sequence &&
           std::all_of(items.begin(), items.end(), [](const YAMLValue &item) { return item.isString(); });
}

const YAMLValue *YAMLValue::find(std::string_view key) const
{
    for (const YAMLMember &member : members) {
        if (member.key.isString() && member.key.text == key)
            return &member.value;
    }
    return nullptr;
}

YAMLValue *YAMLValue::find(std::string_view key)
{
    return const_cast<YAMLValue *>(static_cast<const YAMLValue *>(this)->find(key));
}

void YAMLValue::set(std::string_view key, YAMLValue value)
{
    if (YAMLValue *existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members.push_back({makeString(std::string(key)), std::move(value)});
}

void YAMLValue::remove(std::string_view key)
{
    std::erase_if(members, [&](const YAMLMember &member) { return member.key.isString() && member.key.text == key; });
}

bool YAMLValue::operator==(const YAMLValue &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::null:
        return true;
    case Kind::boolean:
        return flag == other.flag;
    case Kind::integer:
        return integer == other.integer;
    case Kind::floating:
    case Kind::timestamp:
    case Kind::string:
        return text == other.text;
    case Kind::sequence:
        return items == other.items;
    case Kind::mapping:
        // Members have no order in YAML: the emitter sorts them.
        return members.size() == other.members.size() &&
               std::all_of(members.begin(), members.end(), [&](const YAMLMember &member) {
                   return std::find(other.members.begin(), other.members.end(), member) != other.members.end();
               });
    }
    return false;
}

YAMLLoadError::YAMLLoadError(Stage stage, std::string problem, std::size_t line, std::size_t column)
    : std::runtime_error(problem), stage(stage), problem(std::move(problem)), line(line), column(column)
{
}

namespace {

bool yamlMatches(const QRegularExpression &pattern, std::string_view text)
{
    return pattern.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).hasMatch();
}

// A YAML 1.1 integer without its underscores, or none when it does not fit
// a signed 64-bit integer (it then reads as a float, like other loaders do).
std::optional<std::int64_t> yamlIntegerValue(std::string_view text)
{
    std::string digits;
    for (char character : text) {
        if (character != '_')
            digits.push_back(character);
    }
    bool negative = false;
    std::size_t start = 0;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        start = 1;
    }
    int base = 10;
    if (digits.compare(start, 2, "0x") == 0) {
        base = 16;
        start += 2;
    } else if (digits.compare(start, 2, "0b") == 0) {
        base = 2;
        start += 2;
    } else if (digits.size() - start > 1 && digits[start] == '0') {
        base = 8;
        start += 1;
    }
    std::string signedDigits(negative ? "-" : "");
    signedDigits.append(digits, start);
    std::int64_t number = 0;
    const char *end = signedDigits.data() + signedDigits.size();
    auto [stop, failure] = std::from_chars(signedDigits.data(), end, number, base);
    if (failure != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace

YAMLValue resolvePlainScalar(std::string_view text)
{
    static const QRegularExpression nullPattern(QStringLiteral("^(?:~|null|Null|NULL|)$"));
    static const QRegularExpression boolPattern(
        QStringLiteral("^(?:yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF)$"));
    static const QRegularExpression intPattern(
        QStringLiteral("^(?:[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+)$"));
    static const QRegularExpression floatPattern(
        QStringLiteral("^(?:[-+]?[0-9][0-9_]*(?:\\.[0-9_]*)?(?:[eE][-+]?[0-9]+)?|[-+]?\\.[0-9_]+(?:[eE][-+]?[0-9]+)?"
                       "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN))$"));
    static const QRegularExpression timestampPattern(
        QStringLiteral("^(?:[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(?:[Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:"
                       "[0-9]{2}(?:\\.[0-9]*)?(?:[ \\t]*(?:Z|[-+][0-9]{1,2}(?::[0-9]{2})?))?)$"));

    YAMLValue value;
    value.text = std::string(text);
    // Every plain scalar of another type starts with one of these; most
    // texts are told apart without a pattern.
    static constexpr std::string_view otherTypesStart = "0123456789+-.~nNyYtTfFoO";
    if (!text.empty() && otherTypesStart.find(text.front()) == std::string_view::npos) {
        value.kind = YAMLValue::Kind::string;
        return value;
    }
    if (yamlMatches(nullPattern, text)) {
        value.kind = YAMLValue::Kind::null;
        value.text.clear();
    } else if (yamlMatches(boolPattern, text)) {
        value.kind = YAMLValue::Kind::boolean;
        char first = text.front();
        value.flag = first == 'y' || first == 'Y' || first == 't' || first == 'T' || text == "on" ||
                     text == "On" || text == "ON";
    } else if (yamlMatches(intPattern, text)) {
        if (auto number = yamlIntegerValue(text)) {
            value.kind = YAMLValue::Kind::integer;
            value.integer = *number;
        } else {
            value.kind = YAMLValue::Kind::floating;
        }
    } else if (yamlMatches(floatPattern, text)) {
        value.kind = YAMLValue::Kind::floating;
    } else if (yamlMatches(timestampPattern, text)) {
        value.kind = YAMLValue::Kind::timestamp;
    } else {
        value.kind = YAMLValue::Kind::string;
    }
    return value;
}

namespace {

struct YAMLParserHandle {
    yaml_parser_t parser;
    YAMLParserHandle() { yaml_parser_initialize(&parser); }
    ~YAMLParserHandle() { yaml_parser_delete(&parser); }
};

struct YAMLEventHandle {
    yaml_event_t event{};
    bool filled = false;
    ~YAMLEventHandle() { clear(); }
    void clear()
    {
        if (filled)
            yaml_event_delete(&event);
        filled = false;
    }
};

// Aliases copy the anchored value; the budgets bound how far a small text
// full of aliases can make the loaded value grow: in values, and in the
// bytes of their texts, as one long text aliased a few hundred thousand
// times is a small document too.
constexpr std::size_t yamlAliasCopyBudget = 1'000'000;
constexpr std::size_t yamlAliasTextBudget = 16 * 1024 * 1024;

// Loading a value recurses once for each sequence or mapping it is nested
// in, and so do copying, comparing, emitting and destroying it. Files are
// read on pool threads, whose stack a few thousand levels exhaust; front
// matter nests a handful, and 64 keeps every one of those walks to a small
// part of any stack, the sanitizers' larger frames included.
constexpr std::size_t yamlNestingLimit = 64;

struct YAMLValueExtent {
    std::size_t size = 1;
    // The bytes of the texts in it, keys included.
    std::size_t textBytes = 0;
    // The levels of sequences and mappings, none for a scalar.
    std::size_t depth = 0;
};

YAMLValueExtent yamlValueExtent(const YAMLValue &value)
{
    YAMLValueExtent extent;
    extent.textBytes = value.text.size();
    auto add = [&](const YAMLValue &part) {
        const YAMLValueExtent inner = yamlValueExtent(part);
        extent.size += inner.size;
        extent.textBytes += inner.textBytes;
        extent.depth = std::max(extent.depth, inner.depth + 1);
    };
    if (value.kind == YAMLValue::Kind::sequence || value.kind == YAMLValue::Kind::mapping)
        extent.depth = 1;
    for (const YAMLValue &item : value.items)
        add(item);
    for (const YAMLMember &member : value.members) {
        add(member.key);
        add(member.value);
    }
    return extent;
}

class YAMLEventLoader {
public:
    explicit YAMLEventLoader(std::string_view text)
    {
        yaml_parser_set_input_string(&m_handle.parser, reinterpret_cast<const unsigned char *>(text.data()),
                                     text.size());
    }

    YAMLValue load()
    {
        YAMLEventHandle event;
        next(event); // stream start
        event.clear();
        next(event);
        if (event.event.type == YAML_STREAM_END_EVENT)
            return YAMLValue();
        event.clear();
        YAMLEventHandle first;
        next(first);
        return node(first);
    }

private:
    void next(YAMLEventHandle &event)
    {
        if (!yaml_parser_parse(&m_handle.parser, &event.event))
            throwParserError();
        event.filled = true;
    }

    [[noreturn]] void throwParserError()
    {
        const yaml_parser_t &parser = m_handle.parser;
        std::string problem = parser.problem ? parser.problem : "unknown problem";
        switch (parser.error) {
        case YAML_READER_ERROR:
            throw YAMLLoadError(YAMLLoadError::Stage::reader, problem, 0, 0);
        case YAML_SCANNER_ERROR:
            throw YAMLLoadError(YAMLLoadError::Stage::scanner, problem, parser.problem_mark.line,
                                parser.problem_mark.column);
        case YAML_PARSER_ERROR:
            throw YAMLLoadError(YAMLLoadError::Stage::parser, problem, parser.problem_mark.line,
                                parser.problem_mark.column);
        case YAML_COMPOSER_ERROR:
            throw YAMLLoadError(YAMLLoadError::Stage::composer, problem, parser.problem_mark.line,
                                parser.problem_mark.column);
        default:
            throw YAMLLoadError(YAMLLoadError::Stage::other, "the YAML library ran out of memory", 0, 0);
        }
    }

    [[noreturn]] void throwComposerError(const std::string &problem, const yaml_mark_t &mark)
    {
        throw YAMLLoadError(YAMLLoadError::Stage::composer, problem, mark.line, mark.column);
    }

    [[noreturn]] void throwTooDeep(const yaml_mark_t &mark)
    {
        throwComposerError("the document nests more than " + std::to_string(yamlNestingLimit) + " levels deep",
                           mark);
    }

    // A sequence or mapping starts at the mark, one level inside the open ones.
    void enter(const yaml_mark_t &mark)
    {
        if (m_depth == yamlNestingLimit)
            throwTooDeep(mark);
        ++m_depth;
    }

    void remember(const yaml_char_t *anchor, const YAMLValue &value)
    {
        if (anchor)
            m_anchors[reinterpret_cast<const char *>(anchor)] = value;
    }

    YAMLValue node(YAMLEventHandle &event)
    {
        const yaml_event_t &current = event.event;
        switch (current.type) {
        case YAML_ALIAS_EVENT: {
            auto found = m_anchors.find(reinterpret_cast<const char *>(current.data.alias.anchor));
            if (found == m_anchors.end())
                throwComposerError("found undefined alias", current.start_mark);
            const YAMLValueExtent extent = yamlValueExtent(found->second);
            if (extent.size > m_aliasBudget || extent.textBytes > m_aliasTextBudget)
                throwComposerError("the aliases expand to too large a document", current.start_mark);
            if (m_depth + extent.depth > yamlNestingLimit)
                throwTooDeep(current.start_mark);
            m_aliasBudget -= extent.size;
            m_aliasTextBudget -= extent.textBytes;
            return found->second;
        }
        case YAML_SCALAR_EVENT: {
            const auto &scalar = current.data.scalar;
            std::string text(reinterpret_cast<const char *>(scalar.value), scalar.length);
            YAMLValue value = scalar.plain_implicit && !scalar.tag ? resolvePlainScalar(text)
                                                                   : YAMLValue::makeString(std::move(text));
            remember(scalar.anchor, value);
            return value;
        }
        case YAML_SEQUENCE_START_EVENT: {
            std::string anchor = current.data.sequence_start.anchor
                                     ? reinterpret_cast<const char *>(current.data.sequence_start.anchor)
                                     : "";
            enter(current.start_mark);
            YAMLValue value = YAMLValue::makeSequence({});
            for (;;) {
                YAMLEventHandle item;
                next(item);
                if (item.event.type == YAML_SEQUENCE_END_EVENT)
                    break;
                value.items.push_back(node(item));
            }
            --m_depth;
            if (!anchor.empty())
                m_anchors[anchor] = value;
            return value;
        }
        case YAML_MAPPING_START_EVENT: {
            std::string anchor = current.data.mapping_start.anchor
                                     ? reinterpret_cast<const char *>(current.data.mapping_start.anchor)
                                     : "";
            enter(current.start_mark);
            YAMLValue value = YAMLValue::makeMapping();
            for (;;) {
                YAMLEventHandle key;
                next(key);
                if (key.event.type == YAML_MAPPING_END_EVENT)
                    break;
                YAMLValue keyValue = node(key);
                YAMLEventHandle item;
                next(item);
                value.members.push_back({std::move(keyValue), node(item)});
            }
            --m_depth;
            if (!anchor.empty())
                m_anchors[anchor] = value;
            return value;
        }
        default:
            throwComposerError("unexpected event", current.start_mark);
        }
    }

    YAMLParserHandle m_handle;
    std::map<std::string, YAMLValue> m_anchors;
    std::size_t m_aliasBudget = yamlAliasCopyBudget;
    std::size_t m_aliasTextBudget = yamlAliasTextBudget;
    // The sequences and mappings open around the event being loaded.
    std::size_t m_depth = 0;
};

struct YAMLEmitterHandle {
    yaml_emitter_t emitter;
    std::string output;
    YAMLEmitterHandle()
    {
        yaml_emitter_initialize(&emitter);
        yaml_emitter_set_output(&emitter, &YAMLEmitterHandle::write, this);
        yaml_emitter_set_encoding(&emitter, YAML_UTF8_ENCODING);
        yaml_emitter_set_indent(&emitter, 2);
        yaml_emitter_set_width(&emitter, 80);
        yaml_emitter_set_unicode(&emitter, 0);
        yaml_emitter_set_break(&emitter, YAML_LN_BREAK);
    }
    ~YAMLEmitterHandle() { yaml_emitter_delete(&emitter); }

    static int write(void *data, unsigned char *buffer, size_t size)
    {
        static_cast<YAMLEmitterHandle *>(data)->output.append(reinterpret_cast<const char *>(buffer), size);
        return 1;
    }

    void emit(yaml_event_t &event, bool made)
    {
        if (!made || !yaml_emitter_emit(&emitter, &event))
            throw YAMLEmitError(emitter.problem ? emitter.problem : "The YAML emitter failed.");
    }

    void scalar(const std::string &text, yaml_scalar_style_t style)
    {
        yaml_event_t event;
        bool made = yaml_scalar_event_initialize(&event, nullptr, nullptr,
                                                 reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.data())),
                                                 static_cast<int>(text.size()), 1, 1, style);
        emit(event, made);
    }

    void value(const YAMLValue &value)
    {
        yaml_event_t event;
        switch (value.kind) {
        case YAMLValue::Kind::null:
            scalar("null", YAML_PLAIN_SCALAR_STYLE);
            break;
        case YAMLValue::Kind::boolean:
            scalar(value.flag ? "true" : "false", YAML_PLAIN_SCALAR_STYLE);
            break;
        case YAMLValue::Kind::integer:
            scalar(std::to_string(value.integer), YAML_PLAIN_SCALAR_STYLE);
            break;
        case YAMLValue::Kind::floating:
        case YAMLValue::Kind::timestamp:
            scalar(value.text, YAML_PLAIN_SCALAR_STYLE);
            break;
        case YAMLValue::Kind::string:
            scalar(value.text, resolvePlainScalar(value.text).isString() ? YAML_ANY_SCALAR_STYLE
                                                                         : YAML_SINGLE_QUOTED_SCALAR_STYLE);
            break;
        case YAMLValue::Kind::sequence:
            emit(event, yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE));
            for (const YAMLValue &item : value.items)
                this->value(item);
            emit(event, yaml_sequence_end_event_initialize(&event));
            break;
        case YAMLValue::Kind::mapping: {
            std::vector<std::pair<std::string, const YAMLMember *>> sorted;
            for (const YAMLMember &member : value.members)
                sorted.emplace_back(member.key.isString() ? member.key.text : emitYAML(member.key), &member);
            // UTF-8 bytes compare in code point order.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &left, const auto &right) { return left.first < right.first; });
            emit(event, yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE));
            for (const auto &entry : sorted) {
                this->value(entry.second->key);
                this->value(entry.second->value);
            }
            emit(event, yaml_mapping_end_event_initialize(&event));
            break;
        }
        }
    }
};

} // namespace

YAMLValue loadYAML(std::string_view text)
{
    return YAMLEventLoader(text).load();
}

std::string emitYAML(const YAMLValue &value)
{
    YAMLEmitterHandle handle;
    yaml_event_t event;
    handle.emit(event, yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING));
    handle.emit(event, yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1));
    handle.value(value);
    handle.emit(event, yaml_document_end_event_initialize(&event, 1));
    handle.emit(event, yaml_stream_end_event_initialize(&event));
    return handle.output;
}

} // namespace quorl
