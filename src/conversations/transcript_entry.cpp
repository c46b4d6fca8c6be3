#include "conversations/transcript_entry.h"

#include "conversations/work_format.h"

namespace quorl {

std::string TranscriptCompaction::text() const
{
    if (pre && post) {
        // Counts come from the agent and may be any 64-bit numbers.
        std::int64_t reclaimed = 0;
        if (*pre > *post && __builtin_sub_overflow(*pre, *post, &reclaimed))
            reclaimed = INT64_MAX;
        return "Reclaimed " + WorkFormat::tokenCount(reclaimed) + " tokens: " + WorkFormat::tokenCount(*pre) + " before, "
               + WorkFormat::tokenCount(*post) + " after";
    }
    if (pre)
        return WorkFormat::tokenCount(*pre) + " tokens before";
    if (post)
        return WorkFormat::tokenCount(*post) + " tokens after compaction";
    return "Compacted";
}

} // namespace quorl
