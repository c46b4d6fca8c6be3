#pragma once

#include <cstddef>
#include <string>

namespace quorl::testing {

// One paragraph of "word " `times` over: at 390,000 it is the two
// megabytes of a minified file or a log line that no layout takes in a frame.
inline std::string wordsParagraph(std::size_t times)
{
    std::string text;
    text.reserve(times * 5);
    for (std::size_t index = 0; index < times; ++index)
        text += "word ";
    return text;
}

} // namespace quorl::testing
