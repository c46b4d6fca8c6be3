#pragma once

#include <QCryptographicHash>

#include <string>
#include <string_view>

namespace quorl {

// The SHA-256 digest of the bytes exactly as given, as 64 lower-case
// hexadecimal digits. Callers that compare digests of texts rely on nothing
// being normalised or trimmed here: a different byte is a different digest.
std::string sha256Hex(std::string_view bytes);

// The digest of a text with its white space at both ends trimmed first
// (tab through carriage return, space, no-break and the other Unicode
// spaces, the line and paragraph separators and the byte-order mark), so
// texts that differ only there seal to one digest.
std::string trimmedSha256Hex(std::string_view text);

// The text without the characters trimmedSha256Hex trims at both ends, so a
// caller can keep exactly the part that is digested.
std::string_view trimmedForDigest(std::string_view text);

// trimmedSha256Hex of a text that comes a piece at a time, as a child's
// output streams in: what is surely inside the trimmed text is digested at
// once, and only the white space at the end so far (with a character not
// yet whole) waits, so a text of any length is sealed without being held.
class TrimmedSha256 {
public:
    TrimmedSha256();

    void append(std::string_view piece);
    // The digest of all that was appended, as trimmedSha256Hex gives it.
    std::string hex();

private:
    QCryptographicHash m_hash;
    // The text at the end not yet digested: before the first character
    // that is not trimmed, all of it; after, white space and a last
    // character not yet whole.
    std::string m_held;
    // How much of m_held is known to be white space already.
    std::size_t m_blank = 0;
    bool m_begun = false;
};

} // namespace quorl
