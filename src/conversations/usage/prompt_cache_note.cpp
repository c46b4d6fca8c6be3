#include "conversations/usage/prompt_cache_note.h"

#include "conversations/conversation_recency.h"
#include "conversations/lifecycle/work_format.h"
#include "conversations/usage/token_usage.h"
#include "core/json/json_value.h"

namespace quorl {

std::optional<TranscriptEntry> PromptCacheNote::note(const JSONValue &event,
                                                     const std::optional<PromptCacheState> &previous, Date now)
{
    if (!previous || !PromptCacheState::isMainAssistantLine(event))
        return std::nullopt;
    const auto usage = TokenUsage::fromUsage(event["message"]["usage"]);
    if (!usage || !usage->cacheCreation)
        return std::nullopt;
    const std::optional<std::string> id = PromptCacheState::lineMessageID(event);
    if (!id || *id == previous->messageID)
        return std::nullopt;
    const Date at = ConversationRecency::timestamp(event["timestamp"]).value_or(now);
    const double idle = std::chrono::duration<double>(at - previous->lastRequestAt).count();
    const std::int64_t written = *usage->cacheCreation;
    std::int64_t doubled = 0;
    // A count too large to double is certainly most of the prompt.
    const bool mostOfThePrompt =
        __builtin_mul_overflow(written, 2, &doubled) || doubled >= previous->promptTokens;
    if (idle < previous->ttl || written < noticeableTokens || !mostOfThePrompt)
        return std::nullopt;
    return entry(*id, written);
}

TranscriptEntry PromptCacheNote::entry(const std::string &messageID, std::int64_t resent)
{
    TranscriptEntry note;
    note.id = "cache-cooled:" + messageID;
    note.role = "Cache cooled";
    note.text = "Resent " + WorkFormat::tokenCount(resent) + " tokens: the cache had cooled.";
    return note;
}

} // namespace quorl
