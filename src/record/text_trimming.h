#pragma once

#include <string>
#include <string_view>

namespace quorl {

// The text without white space and line breaks at either end, by the same
// character set as Check::notBlank: a text that check refuses trims to "".
std::string trimmedOfWhitespaceAndLineBreaks(std::string_view text);

} // namespace quorl
