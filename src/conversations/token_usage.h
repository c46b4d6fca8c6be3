#pragma once

#include <cstdint>
#include <optional>

namespace quorl {

// The token counts one agent message reported; a count the agent did not
// report stays absent rather than zero.
struct TokenUsage {
    std::optional<std::int64_t> input;
    std::optional<std::int64_t> output;
    std::optional<std::int64_t> cacheRead;
    std::optional<std::int64_t> cacheCreation;

    bool operator==(const TokenUsage &) const = default;
};

} // namespace quorl
