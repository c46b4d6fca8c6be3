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
    // The list last learnt at once is learnt whole before this is called
    // with another.
    std::vector<std::size_t> arrived(const SharedTranscriptEntries &entries, std::size_t same, bool working);
    // Learns up to `count` more entries of the list last learnt at once,
    // `entries` as it was given then.
    void learn(const SharedTranscriptEntries &entries, std::size_t count);

private:
    std::unordered_set<std::string> m_seen;
    // Of the list last learnt at once, the entries from `m_learnt` to
    // `m_learning` are not in m_seen yet.
    std::size_t m_learnt = 0;
    std::size_t m_learning = 0;
    // The position of the last entry left untold while it was written.
    std::optional<std::size_t> m_unfinished;
};

} // namespace quorl
