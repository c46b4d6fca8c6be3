#pragma once

#include "conversations/usage/prompt_cache_state.h"
#include "conversations/transcript/transcript_entry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

class JSONValue;

// The transcript note that tells the person a cooled cache made the agent
// send its whole prompt again, at full price.
struct PromptCacheNote {
    // Below this many re-written tokens a cold cache costs too little to
    // mention.
    static constexpr std::int64_t noticeableTokens = 10'000;

    // The note for one Claude event (live or from loaded history) given the
    // cache state before it, or none. `now` stands in for an event without
    // a readable time.
    static std::optional<TranscriptEntry> note(const JSONValue &event, const std::optional<PromptCacheState> &previous,
                                               Date now);
    static TranscriptEntry entry(const std::string &messageID, std::int64_t resent);
};

} // namespace quorl
