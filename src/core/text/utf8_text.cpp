#include "core/text/utf8_text.h"

#include <algorithm>
#include <cstddef>

namespace quorl {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence that starts at `at`, or 0 when
// none does; `consumed` is then the length of the ill-formed prefix that one
// replacement character stands for.
std::size_t wellFormedLength(std::string_view bytes, std::size_t at, std::size_t &consumed)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    consumed = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t index = 1; index < length; ++index) {
        if (at + index >= bytes.size())
            return 0;
        const unsigned char next = byte(at + index);
        const unsigned char from = index == 1 ? low : 0x80;
        const unsigned char to = index == 1 ? high : 0xBF;
        if (next < from || next > to)
            return 0;
        consumed = index + 1;
    }
    return length;
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    std::size_t consumed = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = wellFormedLength(bytes, at, consumed);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string replacingInvalidUTF8(std::string_view bytes)
{
    if (isValidUTF8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    std::size_t consumed = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = wellFormedLength(bytes, at, consumed);
        if (length == 0) {
            text += replacementCharacter;
            at += consumed;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

std::size_t cutCharacterLength(std::string_view bytes)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

std::size_t codePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace quorl
