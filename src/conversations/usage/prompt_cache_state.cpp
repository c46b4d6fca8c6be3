#include "conversations/usage/prompt_cache_state.h"

#include "conversations/conversation_recency.h"
#include "conversations/usage/token_usage.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"

#include <cmath>
#include <limits>

namespace quorl {
namespace {

bool isTrue(const JSONValue &value)
{
    return value.kind() == JSONValue::Kind::boolean && value.boolean();
}

bool wrote(const JSONValue &cacheCreation, const char *key)
{
    const auto tokens = cacheCreation[key].integer();
    return tokens && *tokens >= 1;
}

} // namespace

bool PromptCacheState::isMainAssistantLine(const JSONValue &line)
{
    return line["type"].string() == "assistant" && line["parent_tool_use_id"].isNull() && !isTrue(line["isSidechain"])
           && !isTrue(line["isSynthetic"]);
}

std::optional<std::string> PromptCacheState::lineMessageID(const JSONValue &line)
{
    if (auto id = line["message"]["id"].string())
        return id;
    return line["uuid"].string();
}

Date PromptCacheState::expiry() const
{
    return lastRequestAt + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(ttl));
}

std::optional<PromptCacheState> PromptCacheState::observing(const JSONValue &line,
                                                            const std::optional<PromptCacheState> &previous, Date now)
{
    if (!isMainAssistantLine(line))
        return std::nullopt;
    const JSONValue &message = line["message"];
    if (message["model"].string() == "<synthetic>")
        return std::nullopt;
    const auto usage = TokenUsage::fromUsage(message["usage"]);
    if (!usage || !usage->input || !usage->cacheRead || !usage->cacheCreation)
        return std::nullopt;
    std::int64_t prompt = 0;
    // Counts come from the agent; a sum beyond 64 bits is no usable size.
    if (__builtin_add_overflow(*usage->input, *usage->cacheRead, &prompt)
        || __builtin_add_overflow(prompt, *usage->cacheCreation, &prompt) || prompt < 1)
        return std::nullopt;
    const std::optional<std::string> id = lineMessageID(line);
    if (!id)
        return std::nullopt;

    const JSONValue &creation = message["usage"]["cache_creation"];
    double ttl = previous ? previous->ttl : shortTTL;
    if (wrote(creation, "ephemeral_1h_input_tokens"))
        ttl = longTTL;
    else if (wrote(creation, "ephemeral_5m_input_tokens"))
        ttl = shortTTL;

    Date at = now;
    if (const auto stamped = ConversationRecency::timestamp(line["timestamp"]))
        at = *stamped;
    else if (previous && previous->messageID == *id)
        at = previous->lastRequestAt;
    // A newer state holds off an older line only while it is no later than
    // now; one from ahead of a clock set back since would otherwise refuse
    // every request until the clock caught up with it.
    if (previous && at < previous->lastRequestAt && previous->lastRequestAt <= now)
        return std::nullopt;
    return PromptCacheState{*id, at, ttl, prompt};
}

std::string PromptCacheState::duration(double seconds)
{
    const double raised = std::ceil(seconds);
    // The callers pass the difference of two dates; what lies past the
    // range of whole seconds reads as the longest duration there is.
    std::int64_t whole = 0;
    if (raised >= 9.2e18)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (raised > 0)
        whole = std::int64_t(raised);
    if (whole < 60)
        return std::to_string(whole) + "s";
    if (whole < 3600)
        return std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s";
    return std::to_string(whole / 3600) + "h " + std::to_string(whole % 3600 / 60) + "m";
}

JSONValue PromptCacheState::encode() const
{
    return JSONValue::makeObject({{"messageID", messageID},
                                  {"lastRequestAt", referenceSeconds(lastRequestAt)},
                                  {"ttl", ttl},
                                  {"promptTokens", promptTokens}});
}

PromptCacheState PromptCacheState::decode(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    PromptCacheState state;
    state.messageID = requiredString(value, "messageID", path);
    state.lastRequestAt = requiredDate(value, "lastRequestAt", path);
    const auto ttl = requiredMember(value, "ttl", path).number();
    if (!ttl)
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPathAppending(path, "ttl"),
                            "Expected a number but found another kind of value.");
    state.ttl = *ttl;
    state.promptTokens = requiredInteger(value, "promptTokens", path);
    return state;
}

} // namespace quorl
