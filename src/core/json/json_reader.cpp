#include "core/json/json_reader.h"

#include "core/json/json_value.h"
#include "core/text/hex_digit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>

namespace quorl {
namespace {

// Deeper documents are refused rather than risking the stack in the
// recursive walks over a value; no agent message comes near this.
constexpr std::size_t maxNestingDepth = 512;

constexpr std::uint64_t eachByte(unsigned char byte)
{
    return 0x0101010101010101ull * byte;
}

// True when one of the eight bytes of `word` may end a plain run of string
// content: a quote, a backslash, a control character or a non-ASCII byte.
// It may also say so for a plain byte above one of those, which only costs
// a closer look, but never misses one.
constexpr bool mayEndPlainRun(std::uint64_t word)
{
    const auto hasZeroByte = [](std::uint64_t x) { return (x - eachByte(0x01)) & ~x; };
    const std::uint64_t suspects = hasZeroByte(word ^ eachByte('"')) | hasZeroByte(word ^ eachByte('\\'))
        | ((word - eachByte(0x20)) & ~word) | word;
    return (suspects & eachByte(0x80)) != 0;
}

constexpr bool isPlainStringByte(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendUTF8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | (codePoint >> 6)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | (codePoint >> 12)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codePoint >> 18)));
        out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
}

// A number outside the range a double holds exactly reads as the C library
// rounds it (infinity, zero or the nearest subnormal); its reading must not
// depend on the person's locale, whose decimal point may be a comma.
double readOutOfRangeNumber(const char *begin, const char *end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string digits(begin, end);
    return strtod_l(digits.c_str(), nullptr, cLocale);
}

// A recursive descent over the text, building the value as it goes. Each
// string's plain runs are found eight bytes at a time and copied in one
// piece, so a large tool output costs one allocation and one copy.
class Reader {
public:
    Reader(std::string_view text, std::size_t valueLimit)
        : m_begin(text.data()), m_at(text.data()), m_end(text.data() + text.size()), m_valueLimit(valueLimit),
          m_valuesLeft(valueLimit)
    {
    }

    JSONValue readDocument()
    {
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        JSONValue value = readValue(0);
        skipWhitespace();
        if (m_at != m_end)
            fail("expected the end of the text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const char *expectation) const
    {
        if (m_at == m_end)
            throw JSONError(std::string("The JSON text ends too early: ") + expectation + ".");
        throw JSONError("The JSON text is not valid at byte " + std::to_string(m_at - m_begin) + ": " + expectation
                        + ".");
    }

    bool at(char c) const { return m_at != m_end && *m_at == c; }

    void skipWhitespace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // `depth` counts the containers already open around the value.
    JSONValue readValue(std::size_t depth)
    {
        if (m_valuesLeft == 0)
            throw JSONError("JSON text holds more than " + std::to_string(m_valueLimit) + " values.");
        --m_valuesLeft;
        skipWhitespace();
        if (m_at == m_end)
            fail("expected a value");
        switch (*m_at) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"': {
            std::string text;
            readString(text);
            return JSONValue(std::move(text));
        }
        case 't':
            readLiteral("true");
            return JSONValue(true);
        case 'f':
            readLiteral("false");
            return JSONValue(false);
        case 'n':
            readLiteral("null");
            return JSONValue();
        default:
            if (*m_at == '-' || isDigit(*m_at))
                return JSONValue(readNumber());
            fail("expected a value");
        }
    }

    static void checkDepth(std::size_t depth)
    {
        if (depth > maxNestingDepth)
            throw JSONError("JSON text is nested more than 512 levels deep.");
    }

    JSONValue readObject(std::size_t depth)
    {
        checkDepth(depth);
        ++m_at;
        JSONValue::Object members;
        skipWhitespace();
        if (at('}')) {
            ++m_at;
            return JSONValue(std::move(members));
        }
        for (;;) {
            skipWhitespace();
            if (!at('"'))
                fail("expected a string as the member's name");
            std::string key;
            readString(key);
            skipWhitespace();
            if (!at(':'))
                fail("expected ':' after the member's name");
            ++m_at;
            // A later member of the same name replaces the earlier one.
            members.insert_or_assign(std::move(key), readValue(depth));
            skipWhitespace();
            if (at(',')) {
                ++m_at;
                continue;
            }
            if (!at('}'))
                fail("expected ',' or '}' after the member");
            ++m_at;
            return JSONValue(std::move(members));
        }
    }

    JSONValue readArray(std::size_t depth)
    {
        checkDepth(depth);
        ++m_at;
        JSONValue::Array elements;
        skipWhitespace();
        if (at(']')) {
            ++m_at;
            return JSONValue(std::move(elements));
        }
        for (;;) {
            elements.push_back(readValue(depth));
            skipWhitespace();
            if (at(',')) {
                ++m_at;
                continue;
            }
            if (!at(']'))
                fail("expected ',' or ']' after the element");
            ++m_at;
            return JSONValue(std::move(elements));
        }
    }

    void readLiteral(std::string_view literal)
    {
        if (std::size_t(m_end - m_at) < literal.size() || std::memcmp(m_at, literal.data(), literal.size()) != 0)
            fail("expected true, false or null");
        m_at += literal.size();
    }

    void skipDigits()
    {
        while (m_at != m_end && isDigit(*m_at))
            ++m_at;
    }

    void expectDigits(const char *expectation)
    {
        if (m_at == m_end || !isDigit(*m_at))
            fail(expectation);
        skipDigits();
    }

    double readNumber()
    {
        const char *start = m_at;
        const bool negative = at('-');
        if (negative)
            ++m_at;
        if (at('0'))
            ++m_at;
        else
            expectDigits("expected a digit");
        bool integral = true;
        if (at('.')) {
            integral = false;
            ++m_at;
            expectDigits("expected a digit after the decimal point");
        }
        if (at('e') || at('E')) {
            integral = false;
            ++m_at;
            if (at('+') || at('-'))
                ++m_at;
            expectDigits("expected a digit in the exponent");
        }
        // Integers read exactly first and round once to the nearest double,
        // so "-0" is zero and large integers round as the digits say.
        if (integral && negative) {
            std::int64_t integer = 0;
            if (std::from_chars(start, m_at, integer).ec == std::errc())
                return double(integer);
        } else if (integral) {
            std::uint64_t integer = 0;
            if (std::from_chars(start, m_at, integer).ec == std::errc())
                return double(integer);
        }
        double number = 0;
        if (std::from_chars(start, m_at, number).ec != std::errc::result_out_of_range)
            return number;
        number = readOutOfRangeNumber(start, m_at);
        if (!std::isfinite(number)) {
            m_at = start;
            fail("expected a number within the range of a double");
        }
        return number;
    }

    // Reads the string starting at the quote under m_at into `out`.
    void readString(std::string &out)
    {
        ++m_at;
        const char *run = m_at;
        for (;;) {
            while (m_end - m_at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, m_at, sizeof word);
                if (mayEndPlainRun(word))
                    break;
                m_at += 8;
            }
            while (m_at != m_end && isPlainStringByte(static_cast<unsigned char>(*m_at)))
                ++m_at;
            if (m_at == m_end)
                fail("expected '\"' to end the string");
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte >= 0x80) {
                skipUTF8Sequence();
            } else if (byte == '"') {
                out.append(run, m_at);
                ++m_at;
                return;
            } else if (byte == '\\') {
                out.append(run, m_at);
                readEscape(out);
                run = m_at;
            } else {
                fail("expected a control character inside a string to be escaped");
            }
        }
    }

    // Steps over one well-formed UTF-8 sequence: no overlong forms, no
    // surrogates, nothing past U+10FFFF.
    void skipUTF8Sequence()
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int continuations = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead == 0xE0) {
            continuations = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            continuations = 2;
        } else if (lead == 0xED) {
            continuations = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            continuations = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            continuations = 3;
        } else if (lead == 0xF4) {
            continuations = 3;
            high = 0x8F;
        } else {
            fail("expected UTF-8 inside a string");
        }
        ++m_at;
        for (int i = 0; i < continuations; ++i) {
            if (m_at == m_end || static_cast<unsigned char>(*m_at) < low || static_cast<unsigned char>(*m_at) > high)
                fail("expected UTF-8 inside a string");
            ++m_at;
            low = 0x80;
            high = 0xBF;
        }
    }

    void readEscape(std::string &out)
    {
        ++m_at;
        if (m_at == m_end)
            fail("expected an escape after '\\'");
        const char escaped = *m_at++;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            out.push_back(escaped);
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            appendUTF8(out, readUnicodeEscape());
            return;
        default:
            --m_at;
            fail("expected one of \" \\ / b f n r t u after '\\'");
        }
    }

    std::uint32_t readFourHexDigits()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = m_at == m_end ? -1 : hexDigitValue(*m_at);
            if (digit < 0)
                fail("expected four hexadecimal digits after '\\u'");
            value = value * 16 + std::uint32_t(digit);
            ++m_at;
        }
        return value;
    }

    // The code point of a \u escape, whose first 'u' is already read. A
    // surrogate joins only a high one with the low one escaped right after
    // it; any other surrogate is U+FFFD, as a JSON text may hold one and an
    // agent's writer passes on half a pair it was given: refused, that one
    // message would end the connection every conversation of the agent
    // shares.
    std::uint32_t readUnicodeEscape()
    {
        constexpr std::uint32_t replacement = 0xFFFD;
        const std::uint32_t first = readFourHexDigits();
        if (first >= 0xDC00 && first <= 0xDFFF)
            return replacement;
        if (first < 0xD800 || first > 0xDBFF)
            return first;
        if (!followsLowSurrogateEscape())
            return replacement;
        m_at += 2;
        const std::uint32_t second = readFourHexDigits();
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // Whether a \u escape of a low surrogate starts at m_at; an escape that
    // is not one is left to be read on its own.
    bool followsLowSurrogateEscape() const
    {
        if (m_end - m_at < 6 || m_at[0] != '\\' || m_at[1] != 'u')
            return false;
        std::uint32_t value = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexDigitValue(m_at[i]);
            if (digit < 0)
                return false;
            value = value * 16 + std::uint32_t(digit);
        }
        return value >= 0xDC00 && value <= 0xDFFF;
    }

    const char *const m_begin;
    const char *m_at;
    const char *const m_end;
    const std::size_t m_valueLimit;
    // Each value costs far more memory than its text, so the limit, not
    // the text's length, bounds what one document may hold.
    std::size_t m_valuesLeft;
};

} // namespace

JSONValue readJSON(std::string_view text, std::size_t valueLimit)
{
    return Reader(text, valueLimit).readDocument();
}

} // namespace quorl
