#include "conversations/views/transcript/transcript_arrivals.h"

#include <algorithm>

namespace quorl {

std::vector<std::size_t> TranscriptArrivals::arrived(const SharedTranscriptEntries &entries, std::size_t same,
                                                     bool working)
{
    std::vector<std::size_t> told;
    const bool learning = same == 0;
    const std::size_t from = std::min(same, m_unfinished.value_or(same));
    m_unfinished.reset();
    // A long list learnt at once fills the set in one growth.
    if (learning)
        m_seen.reserve(m_seen.size() + entries.size() - std::min(from, entries.size()));
    for (std::size_t index = from; index < entries.size(); ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (m_seen.contains(entry.id))
            continue;
        if (!learning && working && index + 1 == entries.size()) {
            m_unfinished = index;
            continue;
        }
        m_seen.insert(entry.id);
        if (learning)
            continue;
        const TranscriptEntry::Category category = entry.category();
        if (category == TranscriptEntry::Category::agent || category == TranscriptEntry::Category::notice)
            told.push_back(index);
    }
    return told;
}

} // namespace quorl
