#pragma once

#include <vector>

namespace quorl {

struct TranscriptEntry;

// A transcript's rows in order. Headers that only pass transcripts along
// name them through this one; what an entry holds is in transcript_entry.h.
using TranscriptEntries = std::vector<TranscriptEntry>;

} // namespace quorl
