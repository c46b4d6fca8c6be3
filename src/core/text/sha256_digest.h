#pragma once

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

} // namespace quorl
