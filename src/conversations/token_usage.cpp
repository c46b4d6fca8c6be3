#include "conversations/token_usage.h"

#include "core/json_value.h"

#include <cmath>
#include <cstdio>

namespace quorl {
namespace {

std::optional<std::int64_t> count(const JSONValue &value)
{
    const auto number = value.integer();
    if (!number || *number < 0)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<TokenUsage> TokenUsage::fromUsage(const JSONValue &usage)
{
    if (!usage.isObject())
        return std::nullopt;
    TokenUsage tokens{count(usage["input_tokens"]), count(usage["output_tokens"]),
                      count(usage["cache_read_input_tokens"]), count(usage["cache_creation_input_tokens"])};
    if (!tokens.input && !tokens.output && !tokens.cacheRead && !tokens.cacheCreation)
        return std::nullopt;
    return tokens;
}

std::string tokenCountText(std::int64_t count)
{
    if (count < 1000)
        return std::to_string(count < 0 ? 0 : count);
    if (count < 999'500)
        return std::to_string(std::llround(double(count) / 1000.0)) + "k";
    if (count < 1'000'000)
        return "1.0M";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fM", double(count) / 1'000'000.0);
    return text;
}

} // namespace quorl
