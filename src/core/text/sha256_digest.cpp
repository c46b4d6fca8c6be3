#include "core/text/sha256_digest.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>

namespace quorl {
namespace {

bool trimmedAway(char32_t codePoint)
{
    return (codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x20 || codePoint == 0xA0 || codePoint == 0x1680
           || (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x2028 || codePoint == 0x2029
           || codePoint == 0x202F || codePoint == 0x205F || codePoint == 0x3000 || codePoint == 0xFEFF;
}

// The code point of the UTF-8 sequence, or U+FFFD for one that is not
// well formed (which is never trimmed).
char32_t codePointOf(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || sequence.size() != length)
        return 0xFFFD;
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(sequence[index]) & 0x3F);
    return codePoint;
}

std::size_t sequenceLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

std::string_view digestTrimmedView(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text.front())), text.size());
        if (!trimmedAway(codePointOf(text.substr(0, length))))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (!trimmedAway(codePointOf(text.substr(start))))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

} // namespace

std::string sha256Hex(std::string_view bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

} // namespace quorl

namespace quorl {

std::string_view trimmedForDigest(std::string_view text)
{
    return digestTrimmedView(text);
}

std::string trimmedSha256Hex(std::string_view text)
{
    return sha256Hex(digestTrimmedView(text));
}

} // namespace quorl
