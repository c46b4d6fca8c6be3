#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class JSONValue;
struct TokenCount;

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
    // Each count summed over the list while every usage has it, else absent;
    // none for an empty list. Sums stop at the 64-bit limits.
    static std::optional<TokenUsage> total(const std::vector<TokenUsage> &usages);
};

// The count a Claude bridge "session/usage" notice carries in its params:
// none unless one of "input", "output", "cacheRead" and "cacheWrite" is a
// whole number; a member that is not one counts 0, and so does a negative.
std::optional<TokenCount> tokenCountFromNotice(const JSONValue &params);

// "999", "12.3k", "1.5M": the usage summary's short count. Unlike
// WorkFormat::tokenCount it keeps one decimal for thousands, so 999,999
// reads "1000.0k" there.
std::string tokenSummary(std::int64_t count);

} // namespace quorl
