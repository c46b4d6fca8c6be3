#pragma once

#include "core/time/date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

class JSONValue;

// The latest main-thread request of a Claude conversation, from which the
// warmth of the provider's prompt cache follows: the cache expires `ttl`
// seconds after `lastRequestAt`, and is cold from that instant on.
struct PromptCacheState {
    static constexpr double shortTTL = 300;
    static constexpr double longTTL = 3600;

    std::string messageID;
    Date lastRequestAt;
    double ttl = shortTTL;
    std::int64_t promptTokens = 1;

    bool operator==(const PromptCacheState &) const = default;

    Date expiry() const;

    // The state after one Claude transcript line, or none when the line
    // changes nothing, so the caller keeps what it had. `now` stands in
    // for a line without a readable time.
    static std::optional<PromptCacheState> observing(const JSONValue &line, const std::optional<PromptCacheState> &previous,
                                                     Date now);
    // An assistant message of the conversation's main thread: not of a
    // sub-agent, a side chain or a message the agent made up itself.
    static bool isMainAssistantLine(const JSONValue &line);
    // The message's own id, else the line's.
    static std::optional<std::string> lineMessageID(const JSONValue &line);
    // "0s", "4m 5s", "1h 0m": the seconds raised to a whole number.
    static std::string duration(double seconds);

    // The local-state form, its request time in the state files' date form.
    JSONValue encode() const;
    // Every key required; throws DecodingError naming the member below
    // `path`.
    static PromptCacheState decode(const JSONValue &value, const std::string &path = {});
};

} // namespace quorl
