#pragma once

#include <string>
#include <string_view>

namespace quorl {

// The platform's whitespace-and-newline set: space separators, the line and
// paragraph separators, tab through carriage return, and next line.
bool isWhitespaceOrNewline(char32_t codePoint);

// The text without white space and line breaks at either end, by the same
// character set as Check::notBlank: a text that check refuses trims to "".
std::string trimmedOfWhitespaceAndLineBreaks(std::string_view text);

} // namespace quorl
