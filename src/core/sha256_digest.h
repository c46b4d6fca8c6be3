#pragma once

#include <string>
#include <string_view>

namespace quorl {

// The SHA-256 digest of the bytes exactly as given, as 64 lower-case
// hexadecimal digits. Callers that compare digests of texts rely on nothing
// being normalised or trimmed here: a different byte is a different digest.
std::string sha256Hex(std::string_view bytes);

} // namespace quorl
