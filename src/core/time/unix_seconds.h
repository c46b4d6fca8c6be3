#pragma once

#include "core/time/date.h"

#include <optional>

namespace quorl {

// The point `seconds` after 1970-01-01 00:00:00 UTC, whole seconds exactly;
// none for a number that is not finite or lies beyond what a Date holds
// (its nanoseconds in 64 bits reach about 292 years either side of 1970),
// as a number an agent or a file gives may.
std::optional<Date> dateFromUnixSeconds(double seconds);

} // namespace quorl
