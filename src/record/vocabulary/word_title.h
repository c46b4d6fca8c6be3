#pragma once

#include <string>
#include <string_view>

namespace quorl {

// The display title of a stored word: its first letter upper-cased, the
// rest as stored ("proposal" is "Proposal"). Stored words are ASCII.
std::string wordTitle(std::string_view stored);

} // namespace quorl
