#pragma once

#include <string>
#include <string_view>

namespace quorl {

// Free text as one line for storing: the non-empty lines, each trimmed of
// tabs and space separators, joined by " · ". A carriage return and line
// feed pair is one break.
std::string oneLine(std::string_view text);

} // namespace quorl
