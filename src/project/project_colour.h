#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The one reading of a project colour text: "#" and exactly 3 or 6 ASCII
// hexadecimal digits, the short form widened by doubling each digit, in
// lower case. None for anything else. The recent-projects list, the
// profile and the settings tool all judge colours by it, so a colour one
// of them accepts is never refused by another.
std::optional<std::string> projectColour(std::string_view text);
// The same rule with the digits' letters kept in their case, as the
// recent-projects entries show a colour.
std::optional<std::string> hexColourKeepingCase(std::string_view text);

} // namespace quorl
