#pragma once

#include "core/time/date.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The date form of the state files: ISO 8601 in UTC with whole seconds and
// "Z" ("2026-03-05T14:07:09Z"); finer parts are dropped on writing.
std::string formatInternetDate(Date date);

// Reads an internet date-time without fractional seconds, "Z" or a numeric
// offset; none for any other text, and for a year beyond what a Date holds.
std::optional<Date> parseInternetDate(std::string_view text);

} // namespace quorl
