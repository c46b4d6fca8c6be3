#include "conversations/transcript_entry.h"

namespace quorl {

std::string TranscriptCompaction::text() const
{
    if (pre && post) {
        // Counts come from the agent and may be any 64-bit numbers.
        std::int64_t reclaimed = 0;
        if (*pre > *post && __builtin_sub_overflow(*pre, *post, &reclaimed))
            reclaimed = INT64_MAX;
        return "Reclaimed " + tokenCountText(reclaimed) + " tokens: " + tokenCountText(*pre) + " before, "
               + tokenCountText(*post) + " after";
    }
    if (pre)
        return tokenCountText(*pre) + " tokens before";
    if (post)
        return tokenCountText(*post) + " tokens after compaction";
    return "Compacted";
}

} // namespace quorl
