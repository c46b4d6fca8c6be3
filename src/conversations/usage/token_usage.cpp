#include "conversations/usage/token_usage.h"

#include "conversations/lifecycle/work_format.h"
#include "core/json/json_value.h"
#include "record/types/token_count.h"

#include <QLocale>

#include <algorithm>

namespace quorl {
namespace {

std::optional<std::int64_t> tokenCount(const JSONValue &value)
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
    TokenUsage tokens{tokenCount(usage["input_tokens"]), tokenCount(usage["output_tokens"]),
                      tokenCount(usage["cache_read_input_tokens"]), tokenCount(usage["cache_creation_input_tokens"])};
    if (!tokens.input && !tokens.output && !tokens.cacheRead && !tokens.cacheCreation)
        return std::nullopt;
    return tokens;
}

std::optional<TokenUsage> TokenUsage::total(const std::vector<TokenUsage> &usages)
{
    if (usages.empty())
        return std::nullopt;
    const auto sum = [&usages](std::optional<std::int64_t> TokenUsage::*field) -> std::optional<std::int64_t> {
        std::int64_t result = 0;
        for (const TokenUsage &usage : usages) {
            const auto &value = usage.*field;
            if (!value)
                return std::nullopt;
            result = saturatingAdd(result, *value);
        }
        return result;
    };
    return TokenUsage{sum(&TokenUsage::input), sum(&TokenUsage::output), sum(&TokenUsage::cacheRead),
                      sum(&TokenUsage::cacheCreation)};
}

std::optional<TokenCount> tokenCountFromNotice(const JSONValue &params)
{
    bool any = false;
    const auto count = [&](std::string_view key) -> std::int64_t {
        const auto whole = params[key].integer();
        if (!whole)
            return 0;
        any = true;
        return std::max<std::int64_t>(*whole, 0);
    };
    TokenCount tokens;
    tokens.input = count("input");
    tokens.output = count("output");
    tokens.cacheRead = count("cacheRead");
    tokens.cacheWrite = count("cacheWrite");
    if (!any)
        return std::nullopt;
    return tokens;
}

std::string tokenSummary(std::int64_t count)
{
    if (count < 1000)
        return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
    if (count < 1'000'000)
        return oneDecimalText(static_cast<double>(count) / 1000.0) + "k";
    return oneDecimalText(static_cast<double>(count) / 1'000'000.0) + "M";
}

} // namespace quorl
