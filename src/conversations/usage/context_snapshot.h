#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The Claude bridge's summary of what fills a session's context window.
struct ContextSnapshot {
    struct Category {
        std::string name;
        std::int64_t tokens = 0;
        std::string kind;

        bool operator==(const Category &) const = default;
    };

    static constexpr const char *unnamedModel = "Provider model";
    // The context error when a reply gives no snapshot.
    static constexpr const char *unusableReply = "The provider did not return a usable context summary.";

    std::int64_t total = 0;
    std::int64_t capacity = 0;
    std::string model;
    std::vector<Category> categories;
    std::optional<std::int64_t> compactThreshold;
    std::optional<bool> autoCompact;
    Date captured;

    bool operator==(const ContextSnapshot &) const = default;

    // From a "session/context" reply, captured at `now`: none unless
    // "totalTokens" is a whole number of at least 0 and "maxTokens" one of
    // at least 1. Categories without a string name and kind and a whole,
    // non-negative token count are left out.
    static std::optional<ContextSnapshot> fromReply(const JSONValue &reply, Date now);

    // The saved form: the field names as keys, absent values left out, the
    // capture time in the state files' date form.
    JSONValue encode() const;
    // Throws DecodingError naming the member below `path`.
    static ContextSnapshot decode(const JSONValue &value, const std::string &path = {});
};

} // namespace quorl
