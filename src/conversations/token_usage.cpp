#include "conversations/token_usage.h"

#include "core/json_value.h"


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

} // namespace quorl
