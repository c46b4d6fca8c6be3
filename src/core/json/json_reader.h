#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

namespace quorl {

class JSONValue;

// Reads one JSON value (a bare scalar at the top level included) from the
// whole of `text`, which may start with a UTF-8 byte order mark and may have
// whitespace around the value. Strings must be valid UTF-8 and escapes
// well-formed; a surrogate escape not in a pair reads as U+FFFD. Nesting
// deeper than 512 levels is refused, and so is a document of more than
// `valueLimit` values, counting every element, member value and the
// document itself; a later duplicate key replaces the earlier one.
// Throws JSONError saying where and why the text is not valid JSON.
JSONValue readJSON(std::string_view text, std::size_t valueLimit = std::numeric_limits<std::size_t>::max());

} // namespace quorl
