#include "project/ordered_json.h"

#include "core/quorl_error.h"

namespace quorl {
namespace {

// Reads the bytes once, front to back; each nesting level is one level of
// recursion, bounded by OrderedJSON::maximumDepth.
class Parser {
public:
    Parser(std::string_view bytes, std::string_view document) : m_bytes(bytes), m_document(document) {}

    OrderedJSON document()
    {
        skipSpace();
        OrderedJSON result = value();
        skipSpace();
        if (!atEnd())
            failure("Unexpected text after the JSON value", m_offset);
        return result;
    }

private:
    [[noreturn]] void failure(const std::string &reason, std::size_t offset) const
    {
        throw QuorlError(reason + " at byte " + std::to_string(offset) + " of " + std::string(m_document) + ".");
    }

    bool atEnd() const { return m_offset >= m_bytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(m_bytes[m_offset]); }
    bool next(char expected) const { return !atEnd() && m_bytes[m_offset] == expected; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_offset;
    }

    OrderedJSON value()
    {
        if (atEnd())
            failure("The settings file ends early", m_offset);
        switch (peek()) {
        case '{':
            return nested(&Parser::object);
        case '[':
            return nested(&Parser::array);
        case '"':
            return OrderedJSON::string(string());
        case 't':
            literal("true");
            return OrderedJSON::boolean(true);
        case 'f':
            literal("false");
            return OrderedJSON::boolean(false);
        case 'n':
            literal("null");
            return OrderedJSON();
        default:
            return number();
        }
    }

    OrderedJSON nested(OrderedJSON (Parser::*container)())
    {
        if (m_depth == OrderedJSON::maximumDepth)
            failure("Nesting deeper than " + std::to_string(OrderedJSON::maximumDepth) + " levels", m_offset);
        ++m_depth;
        OrderedJSON result = (this->*container)();
        --m_depth;
        return result;
    }

    OrderedJSON object()
    {
        ++m_offset;
        skipSpace();
        std::vector<OrderedJSON::Member> members;
        if (next('}')) {
            ++m_offset;
            return OrderedJSON::object();
        }
        for (;;) {
            skipSpace();
            if (!next('"'))
                failure("Expected a key", m_offset);
            std::string key = string();
            skipSpace();
            if (!next(':'))
                failure("Expected ':'", m_offset);
            ++m_offset;
            skipSpace();
            members.push_back(OrderedJSON::Member{std::move(key), value()});
            skipSpace();
            if (atEnd())
                failure("The settings file ends early", m_offset);
            if (next(',')) {
                ++m_offset;
                skipSpace();
                continue;
            }
            if (next('}')) {
                ++m_offset;
                return OrderedJSON::object(std::move(members));
            }
            failure("Expected ',' or '}'", m_offset);
        }
    }

    OrderedJSON array()
    {
        ++m_offset;
        skipSpace();
        std::vector<OrderedJSON> elements;
        if (next(']')) {
            ++m_offset;
            return OrderedJSON::array();
        }
        for (;;) {
            skipSpace();
            elements.push_back(value());
            skipSpace();
            if (atEnd())
                failure("The settings file ends early", m_offset);
            if (next(',')) {
                ++m_offset;
                continue;
            }
            if (next(']')) {
                ++m_offset;
                return OrderedJSON::array(std::move(elements));
            }
            failure("Expected ',' or ']'", m_offset);
        }
    }

    void literal(std::string_view word)
    {
        if (m_bytes.substr(m_offset, word.size()) != word)
            failure("Expected " + std::string(word), m_offset);
        m_offset += word.size();
    }

    std::size_t digits()
    {
        std::size_t count = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++m_offset;
            ++count;
        }
        return count;
    }

    OrderedJSON number()
    {
        const std::size_t start = m_offset;
        if (next('-'))
            ++m_offset;
        if (digits() == 0)
            failure("Expected a value", m_offset);
        if (next('.')) {
            ++m_offset;
            if (digits() == 0)
                failure("Expected digits", m_offset);
        }
        if (next('e') || next('E')) {
            ++m_offset;
            if (next('+') || next('-'))
                ++m_offset;
            if (digits() == 0)
                failure("Expected an exponent", m_offset);
        }
        return OrderedJSON::number(std::string(m_bytes.substr(start, m_offset - start)));
    }

    std::string string()
    {
        ++m_offset;
        std::string text;
        for (;;) {
            if (atEnd())
                failure("A string that does not end", m_bytes.size());
            const unsigned char byte = peek();
            if (byte == '"') {
                ++m_offset;
                return text;
            }
            if (byte < 0x20)
                failure("A control character in a string", m_offset);
            if (byte != '\\') {
                text += static_cast<char>(byte);
                ++m_offset;
                continue;
            }
            ++m_offset;
            if (atEnd())
                failure("A string that does not end", m_bytes.size());
            const char escape = m_bytes[m_offset++];
            switch (escape) {
            case '"':
            case '/':
            case '\\': text += escape; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': appendUTF8(text, escapedScalar()); break;
            default: failure("An invalid escape", m_offset);
            }
        }
    }

    // The character of a \u escape whose `u` has just been read, joining a
    // surrogate pair into one.
    char32_t escapedScalar()
    {
        const char32_t unit = hex();
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            failure("An invalid \\u escape", m_offset);
        if (unit < 0xD800 || unit > 0xDBFF)
            return unit;
        if (!(next('\\') && m_offset + 1 < m_bytes.size() && m_bytes[m_offset + 1] == 'u'))
            failure("An invalid \\u escape", m_offset);
        m_offset += 2;
        const char32_t low = hex();
        if (low < 0xDC00 || low > 0xDFFF)
            failure("An invalid \\u escape", m_offset);
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t hex()
    {
        if (m_bytes.size() - m_offset < 4)
            failure("An invalid \\u escape", m_offset);
        char32_t unit = 0;
        for (std::size_t index = 0; index < 4; ++index) {
            const char digit = m_bytes[m_offset + index];
            unit <<= 4;
            if (digit >= '0' && digit <= '9')
                unit |= static_cast<char32_t>(digit - '0');
            else if (digit >= 'a' && digit <= 'f')
                unit |= static_cast<char32_t>(digit - 'a' + 10);
            else if (digit >= 'A' && digit <= 'F')
                unit |= static_cast<char32_t>(digit - 'A' + 10);
            else
                failure("An invalid \\u escape", m_offset);
        }
        m_offset += 4;
        return unit;
    }

    static void appendUTF8(std::string &text, char32_t scalar)
    {
        if (scalar < 0x80) {
            text += static_cast<char>(scalar);
        } else if (scalar < 0x800) {
            text += static_cast<char>(0xC0 | (scalar >> 6));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        } else if (scalar < 0x10000) {
            text += static_cast<char>(0xE0 | (scalar >> 12));
            text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (scalar >> 18));
            text += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        }
    }

    std::string_view m_bytes;
    std::string_view m_document;
    std::size_t m_offset = 0;
    int m_depth = 0;
};

} // namespace

OrderedJSON OrderedJSON::parse(std::string_view text, std::string_view document)
{
    return Parser(text, document).document();
}

} // namespace quorl
