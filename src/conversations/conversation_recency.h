#pragma once

#include "core/conversations/conversation.h"
#include "core/time/date.h"

#include <optional>
#include <string>
#include <vector>

class QTimeZone;

namespace quorl {

class JSONValue;

// How recently a conversation was active: the list's sections and the
// agents' own timestamps.
struct ConversationRecency {
    // One section of the conversation list; its label is unique within one
    // grouping.
    struct Group {
        std::string label;
        // Most recent first.
        std::vector<Conversation> conversations;

        bool operator==(const Group &) const = default;
    };

    // "Pinned" first when anything is pinned, then one group per label in
    // the order of its most recent member. Recency is descending; equal
    // recencies go by the upper-case id text, so the order never depends on
    // the input's.
    static std::vector<Group> groups(const std::vector<Conversation> &conversations, Date now, const QTimeZone &zone);
    // The section of a recency seen at `now`: days are counted on the
    // zone's calendar, so a daylight-saving change moves no boundary.
    static std::string label(Date recency, Date now, const QTimeZone &zone);

    // An ISO 8601 text in UTC, with or without fractional seconds; none for
    // any other value.
    static std::optional<Date> timestamp(const JSONValue &value);
};

} // namespace quorl
