#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The pieces with the separator between each two.
std::string joinedText(const std::vector<std::string> &pieces, std::string_view separator);

} // namespace quorl
