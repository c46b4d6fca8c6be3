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

bool continuing(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string_view leadingTrimmed(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text.front())), text.size());
        if (!trimmedAway(codePointOf(text.substr(0, length))))
            break;
        text.remove_prefix(length);
    }
    return text;
}

// Where the last character of the text before `end` begins, looking back
// over at most three continuing bytes; never before `floor`.
std::size_t lastCharacterStart(std::string_view text, std::size_t end, std::size_t floor)
{
    std::size_t start = end - 1;
    while (start > floor && end - start < 4 && continuing(text[start]))
        --start;
    return start;
}

// The end of the text once the trimmed characters at its end are gone,
// looking no further back than `floor`.
std::size_t trailingTrimmedEnd(std::string_view text, std::size_t end, std::size_t floor = 0)
{
    while (end > floor) {
        const std::size_t start = lastCharacterStart(text, end, floor);
        if (!trimmedAway(codePointOf(text.substr(start, end - start))))
            break;
        end = start;
    }
    return end;
}

std::string_view digestTrimmedView(std::string_view text)
{
    text = leadingTrimmed(text);
    return text.substr(0, trailingTrimmedEnd(text, text.size()));
}

// The bytes at the text's end that begin a character the text does not yet
// hold whole.
std::size_t unfinishedTail(std::string_view text)
{
    if (text.empty())
        return 0;
    const std::size_t start = lastCharacterStart(text, text.size(), 0);
    const auto lead = static_cast<unsigned char>(text[start]);
    return lead >= 0xC0 && sequenceLength(lead) > text.size() - start ? text.size() - start : 0;
}

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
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

TrimmedSha256::TrimmedSha256() : m_hash(QCryptographicHash::Sha256) {}

void TrimmedSha256::append(std::string_view piece)
{
    m_held.append(piece);
    if (!m_begun) {
        const std::string_view rest = leadingTrimmed(m_held);
        // Only white space so far, or a first character not yet whole.
        if (rest.empty() || sequenceLength(static_cast<unsigned char>(rest.front())) > rest.size()) {
            m_held.erase(0, m_held.size() - rest.size());
            return;
        }
        m_held.erase(0, m_held.size() - rest.size());
        m_begun = true;
        m_blank = 0;
    }
    // Before m_blank the held text is white space a character at a time,
    // beginning at a character's first byte, so the look back stops there.
    const std::size_t whole = m_held.size() - unfinishedTail(m_held);
    const std::size_t kept = trailingTrimmedEnd(m_held, whole, m_blank);
    // All that came since is white space too.
    if (kept == m_blank) {
        m_blank = whole;
        return;
    }
    m_hash.addData(bytesOf(std::string_view(m_held).substr(0, kept)));
    m_held.erase(0, kept);
    m_blank = whole - kept;
}

std::string TrimmedSha256::hex()
{
    const std::string_view held(m_held);
    m_hash.addData(bytesOf(m_begun ? held.substr(0, trailingTrimmedEnd(held, held.size())) : digestTrimmedView(held)));
    return m_hash.result().toHex().toStdString();
}

} // namespace quorl
