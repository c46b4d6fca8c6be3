#pragma once

namespace quorl {

// The digit's value, or -1 for a character that is no hexadecimal digit.
int hexDigitValue(char c);

} // namespace quorl
