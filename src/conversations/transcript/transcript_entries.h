#pragma once

#include <memory>
#include <vector>

namespace quorl {

struct TranscriptEntry;

// A transcript's rows in order. Headers that only pass transcripts along
// name them through this one; what an entry holds is in transcript_entry.h.
using TranscriptEntries = std::vector<TranscriptEntry>;

// The rows as a view keeps them: copying or growing a long conversation's
// list moves pointers rather than entries, and an entry passed on as it was
// is the same one.
using SharedTranscriptEntry = std::shared_ptr<const TranscriptEntry>;
using SharedTranscriptEntries = std::vector<SharedTranscriptEntry>;

} // namespace quorl
