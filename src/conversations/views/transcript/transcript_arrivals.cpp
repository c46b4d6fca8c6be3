#include "conversations/views/transcript/transcript_arrivals.h"

#include "conversations/transcript/transcript_entry.h"

#include <algorithm>

namespace quorl {

std::vector<std::size_t> TranscriptArrivals::arrived(const SharedTranscriptEntries &entries, std::size_t same,
                                                     bool working)
{
    std::vector<std::size_t> told;
    const std::size_t from = std::min(same, m_unfinished.value_or(same));
    m_unfinished.reset();
    if (same == 0) {
        // A list new from its first entry is learnt a part at a time,
        // between frames, into a set grown once for it.
        m_learnt = 0;
        m_learning = entries.size();
        m_seen.reserve(m_seen.size() + m_learning);
        return told;
    }
    for (std::size_t index = from; index < entries.size(); ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (m_seen.contains(entry.id))
            continue;
        if (working && index + 1 == entries.size()) {
            m_unfinished = index;
            continue;
        }
        m_seen.insert(entry.id);
        const TranscriptEntry::Category category = entry.category();
        if (category == TranscriptEntry::Category::agent || category == TranscriptEntry::Category::notice)
            told.push_back(index);
    }
    return told;
}

void TranscriptArrivals::learn(const SharedTranscriptEntries &entries, std::size_t count)
{
    const std::size_t end = std::min({m_learning, entries.size(), m_learnt + std::min(count, m_learning - m_learnt)});
    for (; m_learnt < end; ++m_learnt)
        m_seen.insert(entries[m_learnt]->id);
    if (m_learnt == std::min(m_learning, entries.size()))
        m_learning = m_learnt = 0;
}

} // namespace quorl
