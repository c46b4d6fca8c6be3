#pragma once

#include "core/time/date.h"

#include <string>
#include <string_view>

namespace quorl {

// The one stored form of a point in time: 24 characters, UTC, milliseconds
// and a final "Z" ("2026-12-16T21:26:02.123Z"). Every field has a fixed
// width, so text order is time order.
struct Timestamp {
    // Finer parts than a millisecond are cut off, so a parsed timestamp
    // formats back to the same text.
    static std::string format(Date date);
    // Throws "Malformed timestamp '<text>' in the record.".
    static Date parse(std::string_view text);
};

} // namespace quorl
