#pragma once

#include <string_view>
#include <vector>

namespace quorl {

// The text split at every line feed; the last line is whatever follows the
// last line feed, empty when the text ends with one. Carriage returns stay.
std::vector<std::string_view> linesAtLineFeeds(std::string_view text);

} // namespace quorl
