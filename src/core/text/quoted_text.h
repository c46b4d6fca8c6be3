#pragma once

#include <string>
#include <string_view>

namespace quorl {

// A name as the system's sentences quote it: between single curly quotes.
inline std::string inQuotes(std::string_view text)
{
    return "\u2018" + std::string(text) + "\u2019";
}

} // namespace quorl
