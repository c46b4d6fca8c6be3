#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

class JSONValue;

// The token counts one agent message reported; a count the agent did not
// report stays absent rather than zero.
struct TokenUsage {
    std::optional<std::int64_t> input;
    std::optional<std::int64_t> output;
    std::optional<std::int64_t> cacheRead;
    std::optional<std::int64_t> cacheCreation;

    bool operator==(const TokenUsage &) const = default;

    // A Claude usage object; a count counts only as a non-negative whole
    // number, and none when the object holds no count at all.
    static std::optional<TokenUsage> fromUsage(const JSONValue &usage);
};

} // namespace quorl
