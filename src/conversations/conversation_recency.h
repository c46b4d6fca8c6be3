#pragma once

#include "core/date.h"

#include <optional>

namespace quorl {

class JSONValue;

// How recently a conversation was active, as its agents' own timestamps
// tell.
struct ConversationRecency {
    // An ISO 8601 text in UTC, with or without fractional seconds; none for
    // any other value.
    static std::optional<Date> timestamp(const JSONValue &value);
};

} // namespace quorl
