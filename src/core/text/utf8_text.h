#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorl {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUTF8(std::string_view bytes);

// The bytes as UTF-8 text, each maximal ill-formed subsequence replaced by
// U+FFFD, so text read from a file or a child is always valid to hand on.
std::string replacingInvalidUTF8(std::string_view bytes);

// How many bytes at the end belong to a character cut off before its last
// bytes, as where a read stopped at a limit; 0 when the last one is whole.
std::size_t cutCharacterLength(std::string_view bytes);

// How many characters (code points) the UTF-8 text holds, as a JSON
// schema's length bounds count them.
std::size_t codePointCount(std::string_view utf8);

} // namespace quorl
