#include "conversations/usage/codex_usage.h"

#include "core/json/decoding_error.h"
#include "core/json/state_json.h"

namespace quorl {
namespace {

std::optional<std::int64_t> count(const JSONValue &value)
{
    const auto integer = value.integer();
    if (!integer || *integer < 0)
        return std::nullopt;
    return integer;
}

void setPresent(JSONValue &object, const char *key, const std::optional<std::int64_t> &value)
{
    if (value)
        object.set(key, *value);
}

} // namespace

std::optional<CodexUsage::Counts> CodexUsage::Counts::fromReport(const JSONValue &counts)
{
    const auto total = count(counts["totalTokens"]);
    const auto input = count(counts["inputTokens"]);
    const auto output = count(counts["outputTokens"]);
    if (!total || !input || !output)
        return std::nullopt;
    return Counts{*total,
                  *input,
                  *output,
                  count(counts["cachedInputTokens"]),
                  count(counts["cacheWriteInputTokens"]),
                  count(counts["reasoningOutputTokens"])};
}

JSONValue CodexUsage::Counts::encode() const
{
    JSONValue value = JSONValue::makeObject({{"total", total}, {"input", input}, {"output", output}});
    setPresent(value, "cacheRead", cacheRead);
    setPresent(value, "cacheWrite", cacheWrite);
    setPresent(value, "reasoning", reasoning);
    return value;
}

CodexUsage::Counts CodexUsage::Counts::decode(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    return Counts{requiredInteger(value, "total", path),      requiredInteger(value, "input", path),
                  requiredInteger(value, "output", path),     optionalInteger(value, "cacheRead", path),
                  optionalInteger(value, "cacheWrite", path), optionalInteger(value, "reasoning", path)};
}

std::optional<CodexUsage> CodexUsage::fromReport(const JSONValue &tokenUsage, Date now)
{
    const auto total = Counts::fromReport(tokenUsage["total"]);
    const auto last = Counts::fromReport(tokenUsage["last"]);
    if (!total || !last)
        return std::nullopt;
    std::optional<std::int64_t> capacity = tokenUsage["modelContextWindow"].integer();
    if (capacity && *capacity < 1)
        capacity.reset();
    return CodexUsage{*total, *last, capacity, now};
}

JSONValue CodexUsage::encode() const
{
    JSONValue value = JSONValue::makeObject(
        {{"total", total.encode()}, {"last", last.encode()}, {"captured", referenceSeconds(captured)}});
    setPresent(value, "capacity", capacity);
    return value;
}

CodexUsage CodexUsage::decode(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    return CodexUsage{Counts::decode(requiredMember(value, "total", path), codingPathAppending(path, "total")),
                      Counts::decode(requiredMember(value, "last", path), codingPathAppending(path, "last")),
                      optionalInteger(value, "capacity", path), requiredDate(value, "captured", path)};
}

std::optional<CodexUsageReport> CodexUsageReport::accepted(const JSONValue &params,
                                                          const std::optional<std::string> &turnID,
                                                          const std::optional<std::string> &latestTurnID, Date now)
{
    const auto reported = params["turnId"].string();
    if (!reported)
        return std::nullopt;
    const std::optional<std::string> &reference = turnID ? turnID : latestTurnID;
    if (reference && *reference != *reported)
        return std::nullopt;
    auto usage = CodexUsage::fromReport(params["tokenUsage"], now);
    if (!usage)
        return std::nullopt;
    return CodexUsageReport{*reported, std::move(*usage)};
}

} // namespace quorl
