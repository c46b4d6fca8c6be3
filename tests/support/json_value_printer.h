#pragma once

#include "core/json/json_value.h"

#include <ostream>

namespace quorl {

// Lets test failures show JSON values as their text.
inline void PrintTo(const JSONValue &value, std::ostream *stream)
{
    const std::string text = value.formatted();
    *stream << (text.empty() ? std::string("<unencodable JSON>") : text);
}

} // namespace quorl
