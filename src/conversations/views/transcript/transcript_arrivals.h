#pragma once

#include "conversations/transcript/transcript_entries.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorl {

// Which entries arrived in a transcript, for assistive technology to be
// told of: the agent's words and the notices, which come while the person
// may be looking elsewhere. The person's own messages and the steps of work
// (listed in the transcript as they come) are not told. An entry is told
// once, when it is whole: the last entry while the agent works is still
// being written.
class TranscriptArrivals {
public:
    // The positions of the entries to tell of now. The `same` leading
    // entries are those of the last call unchanged. A list new from its
    // first entry (the first showing, another transcript, its history put
    // in front) is learnt without telling.
    std::vector<std::size_t> arrived(const SharedTranscriptEntries &entries, std::size_t same, bool working);

private:
    std::unordered_set<std::string> m_seen;
    // The position of the last entry left untold while it was written.
    std::optional<std::size_t> m_unfinished;
};

} // namespace quorl
