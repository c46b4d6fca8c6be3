#include "conversations/transcript/transcript_visible_cache.h"

namespace quorl {
namespace {

// The tool call a result entry answers, when it stands apart from it.
const std::string *answered(const TranscriptEntry &entry)
{
    return !entry.tool && entry.result ? &entry.result->toolUseID : nullptr;
}

} // namespace

bool TranscriptVisibleCache::standsAlone(const TranscriptEntry &entry)
{
    // Drawn on its own whatever surrounds it: it ends any run of activity
    // before it, and it is no step or result of another entry.
    return !entry.parentToolUseID && !answered(entry) && (!entry.isActivity() || entry.archive);
}

void TranscriptVisibleCache::take(Prefix &prefix, const TranscriptEntry &entry) const
{
    if (entry.tool && entry.tool->id) {
        const std::string &id = *entry.tool->id;
        prefix.tools.insert(id);
        if (TranscriptGrouping::asksQuestion(entry))
            prefix.questions.insert(id);
        prefix.waiting.erase(id);
    }
    if (entry.parentToolUseID && !prefix.tools.contains(*entry.parentToolUseID))
        prefix.waiting.insert(*entry.parentToolUseID);
    if (const std::string *call = answered(entry); call && !prefix.tools.contains(*call))
        prefix.waiting.insert(*call);
}

bool TranscriptVisibleCache::reachesBack(const Prefix &prefix, const TranscriptEntries &entries,
                                         std::size_t from) const
{
    for (std::size_t index = from; index < entries.size(); ++index) {
        const TranscriptEntry &entry = entries[index];
        if (entry.parentToolUseID && prefix.tools.contains(*entry.parentToolUseID))
            return true;
        if (const std::string *call = answered(entry); call && prefix.questions.contains(*call))
            return true;
        if (entry.tool && entry.tool->id && prefix.waiting.contains(*entry.tool->id))
            return true;
    }
    return false;
}

void TranscriptVisibleCache::advance(const TranscriptEntries &entries, const TranscriptEntries &shown)
{
    Prefix &prefix = *m_prefix;
    std::size_t cut = entries.size();
    while (cut > prefix.cut && !standsAlone(entries[cut - 1]))
        --cut;
    if (cut <= prefix.cut)
        return;
    --cut;
    if (cut == prefix.cut)
        return;
    // Where the cut's entry stands among the visible entries from the old
    // cut on: everything before it is the new prefix's.
    std::size_t visible = shown.size();
    while (visible > 0 && shown[visible - 1].id != entries[cut].id)
        --visible;
    if (visible == 0)
        return;
    --visible;
    // Tried on a copy of the sets' additions first: the cut moves only when
    // nothing after it refers back across it.
    Prefix moved;
    moved.tools = prefix.tools;
    moved.questions = prefix.questions;
    moved.waiting = prefix.waiting;
    for (std::size_t index = prefix.cut; index < cut; ++index)
        take(moved, entries[index]);
    if (reachesBack(moved, entries, cut))
        return;
    prefix.tools = std::move(moved.tools);
    prefix.questions = std::move(moved.questions);
    prefix.waiting = std::move(moved.waiting);
    prefix.cut = cut;
    prefix.visible += visible;
}

TranscriptVisibleCache::Shown TranscriptVisibleCache::visible(const TranscriptEntries &entries, std::size_t unchanged,
                                                              const TranscriptGrouping::OpenState &expanded,
                                                              bool working, bool revealAll)
{
    const bool sound = m_prefix && m_prefix->expanded == expanded && m_prefix->revealAll == revealAll
                       && m_prefix->cut <= std::min(unchanged, entries.size())
                       && !reachesBack(*m_prefix, entries, m_prefix->cut);
    if (!sound) {
        // Built in place of emplace(): Clang takes a nested type with member
        // initialisers for one it cannot make without arguments.
        m_prefix = Prefix{};
        m_prefix->expanded = expanded;
        m_prefix->revealAll = revealAll;
    }
    // The entries from the cut on are grouped where they stand.
    Shown shown{m_prefix->visible, TranscriptGrouping::visibleEntries(std::span(entries).subspan(m_prefix->cut),
                                                                      expanded, working, revealAll)};
    advance(entries, shown.tail);
    return shown;
}

std::optional<TranscriptEntries> TranscriptVisibleCache::lastVisible(const TranscriptEntries &entries,
                                                                    std::size_t count,
                                                                    const TranscriptGrouping::OpenState &expanded,
                                                                    bool working, bool revealAll)
{
    m_prefix.reset();
    // A cut goes before an entry drawn on its own, `count` of which follow
    // from there; where something after the cut refers back across it, the
    // next such entry before it is tried, a few times.
    constexpr int tries = 4;
    std::size_t cut = entries.size();
    std::size_t alone = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        while (cut > 0 && alone < count) {
            --cut;
            if (standsAlone(entries[cut]))
                ++alone;
        }
        if (alone < count || cut == 0)
            return std::nullopt;
        Prefix prefix;
        for (std::size_t index = 0; index < cut; ++index)
            take(prefix, entries[index]);
        if (!reachesBack(prefix, entries, cut))
            return TranscriptGrouping::visibleEntries(std::span(entries).subspan(cut), expanded, working, revealAll);
        alone = count - 1;
    }
    return std::nullopt;
}

void TranscriptVisibleCache::reset()
{
    m_prefix.reset();
}

} // namespace quorl
