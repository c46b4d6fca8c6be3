#include "conversations/transcript/transcript_visible_cache.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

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

void TranscriptVisibleCache::take(Prefix &added, const Prefix &prefix, const TranscriptEntry &entry) const
{
    const auto known = [&](const std::string &id) { return prefix.tools.contains(id) || added.tools.contains(id); };
    if (entry.tool && entry.tool->id) {
        const std::string &id = *entry.tool->id;
        added.tools.insert(id);
        if (TranscriptGrouping::asksQuestion(entry))
            added.questions.insert(id);
        added.waiting.erase(id);
    }
    if (entry.parentToolUseID && !known(*entry.parentToolUseID))
        added.waiting.insert(*entry.parentToolUseID);
    if (const std::string *call = answered(entry); call && !known(*call))
        added.waiting.insert(*call);
}

bool TranscriptVisibleCache::reachesBack(const Prefix &prefix, const Prefix &added, const SharedTranscriptEntries &entries,
                                         std::size_t from) const
{
    const auto either = [](const std::unordered_set<std::string> &one, const std::unordered_set<std::string> &other,
                           const std::string &id) { return one.contains(id) || other.contains(id); };
    for (std::size_t index = from; index < entries.size(); ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (entry.parentToolUseID && either(prefix.tools, added.tools, *entry.parentToolUseID))
            return true;
        if (const std::string *call = answered(entry); call && either(prefix.questions, added.questions, *call))
            return true;
        if (entry.tool && entry.tool->id) {
            const std::string &id = *entry.tool->id;
            if ((prefix.waiting.contains(id) && !added.tools.contains(id)) || added.waiting.contains(id))
                return true;
        }
    }
    return false;
}

void TranscriptVisibleCache::advance(const SharedTranscriptEntries &entries, const SharedTranscriptEntries &shown)
{
    Prefix &prefix = *m_prefix;
    std::size_t cut = entries.size();
    while (cut > prefix.cut && !standsAlone(*entries[cut - 1]))
        --cut;
    if (cut <= prefix.cut)
        return;
    --cut;
    if (cut == prefix.cut)
        return;
    // Where the cut's entry stands among the visible entries from the old
    // cut on: everything before it is the new prefix's.
    std::size_t visible = shown.size();
    while (visible > 0 && shown[visible - 1]->id != entries[cut]->id)
        --visible;
    if (visible == 0)
        return;
    --visible;
    // What the entries up to the new cut add to the sets is gathered apart
    // first, never copying the long conversation's sets: the cut moves only
    // when nothing after it refers back across it.
    Prefix added;
    for (std::size_t index = prefix.cut; index < cut; ++index)
        take(added, prefix, *entries[index]);
    if (reachesBack(prefix, added, entries, cut))
        return;
    for (const std::string &id : added.tools)
        prefix.waiting.erase(id);
    prefix.tools.merge(added.tools);
    prefix.questions.merge(added.questions);
    prefix.waiting.merge(added.waiting);
    prefix.cut = cut;
    prefix.visible += visible;
}

bool TranscriptVisibleCache::reachedAcross(const SharedTranscriptEntries &entries, std::size_t cut)
{
    // What the few entries from the cut on refer to, and the tool calls among
    // them; the long list before the cut is only looked up in these, as the
    // sets a prefix gathers would be too many to build at the opening.
    std::unordered_set<std::string> parents;
    std::unordered_set<std::string> answers;
    std::unordered_set<std::string> calls;
    for (std::size_t index = cut; index < entries.size(); ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (entry.parentToolUseID)
            parents.insert(*entry.parentToolUseID);
        if (const std::string *call = answered(entry))
            answers.insert(*call);
        if (entry.tool && entry.tool->id)
            calls.insert(*entry.tool->id);
    }
    // The calls after the cut that entries before it wait for, and those
    // that a call before it answers as well.
    std::unordered_set<std::string> awaited;
    std::unordered_set<std::string> made;
    for (std::size_t index = 0; index < cut; ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (entry.tool && entry.tool->id) {
            const std::string &id = *entry.tool->id;
            if (parents.contains(id) || (answers.contains(id) && TranscriptGrouping::asksQuestion(entry)))
                return true;
            if (calls.contains(id))
                made.insert(id);
        }
        if (entry.parentToolUseID && calls.contains(*entry.parentToolUseID))
            awaited.insert(*entry.parentToolUseID);
        if (const std::string *call = answered(entry); call && calls.contains(*call))
            awaited.insert(*call);
    }
    return std::any_of(awaited.begin(), awaited.end(), [&](const std::string &id) { return !made.contains(id); });
}

TranscriptVisibleCache::Shown TranscriptVisibleCache::visible(const SharedTranscriptEntries &entries, std::size_t unchanged,
                                                              const TranscriptGrouping::OpenState &expanded,
                                                              bool working, bool revealAll)
{
    const bool sound = m_prefix && m_prefix->expanded == expanded && m_prefix->revealAll == revealAll
                       && m_prefix->cut <= std::min(unchanged, entries.size())
                       && !reachesBack(*m_prefix, Prefix{}, entries, m_prefix->cut);
    m_opening.reset();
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

bool TranscriptVisibleCache::cutBack(const SharedTranscriptEntries &entries, std::size_t count, std::size_t &cut,
                                     std::size_t &alone)
{
    while (cut > 0 && alone < count) {
        --cut;
        if (standsAlone(*entries[cut]))
            ++alone;
    }
    return alone == count && cut > 0;
}

std::optional<std::size_t> TranscriptVisibleCache::nearestCut(const SharedTranscriptEntries &entries,
                                                              std::size_t count)
{
    std::size_t cut = entries.size();
    std::size_t alone = 0;
    return cutBack(entries, count, cut, alone) ? std::optional(cut) : std::nullopt;
}

std::optional<std::size_t> TranscriptVisibleCache::soundCut(const SharedTranscriptEntries &entries, std::size_t count)
{
    // A cut goes before an entry drawn on its own, `count` of which follow
    // from there; where something after the cut refers back across it, the
    // next such entry before it is tried, a few times.
    constexpr int tries = 4;
    std::size_t cut = entries.size();
    std::size_t alone = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!cutBack(entries, count, cut, alone))
            return std::nullopt;
        if (!reachedAcross(entries, cut))
            return cut;
        alone = count - 1;
    }
    return std::nullopt;
}

std::optional<TranscriptVisibleCache::Opening> TranscriptVisibleCache::lastVisible(const SharedTranscriptEntries &entries,
                                                                    std::size_t count,
                                                                    const TranscriptGrouping::OpenState &expanded,
                                                                    bool working, bool revealAll)
{
    m_prefix.reset();
    m_opening.reset();
    const std::optional<std::size_t> cut = soundCut(entries, count);
    if (!cut)
        return std::nullopt;
    return openAt(entries, *cut, expanded, working, revealAll);
}

TranscriptVisibleCache::Opening TranscriptVisibleCache::openAt(const SharedTranscriptEntries &entries, std::size_t cut,
                                                               const TranscriptGrouping::OpenState &expanded,
                                                               bool working, bool revealAll)
{
    m_prefix.reset();
    m_opening = Prefix{};
    m_opening->expanded = expanded;
    m_opening->revealAll = revealAll;
    m_openingCut = cut;
    return Opening{cut, TranscriptGrouping::visibleEntries(std::span(entries).subspan(cut), expanded, working, revealAll)};
}

void TranscriptVisibleCache::openedPart(const SharedTranscriptEntries &entries, std::size_t from, std::size_t to,
                                        std::size_t visible)
{
    if (!m_opening || m_opening->cut != from)
        return;
    const Prefix none;
    for (std::size_t index = from; index < to; ++index)
        take(*m_opening, none, *entries[index]);
    m_opening->cut = to;
    m_opening->visible += visible;
    if (to == m_openingCut) {
        m_prefix = std::move(m_opening);
        m_opening.reset();
    }
}

std::vector<bool> TranscriptVisibleCache::unlinked(const SharedTranscriptEntries &entries, std::size_t cut)
{
    // Each id's first and last mention, as a call, a step's parent or the
    // call a result answers: no part ends inside that stretch. The ids are
    // told apart by their hashes, sorted rather than kept in a map of their
    // texts, which at tens of thousands of calls took as long as a frame.
    // Two ids that share a hash make one stretch of both, which only joins
    // parts that could have stood apart.
    std::vector<std::pair<std::size_t, std::size_t>> mentions;
    const std::hash<std::string> hashed;
    for (std::size_t index = 0; index < cut; ++index) {
        const TranscriptEntry &entry = *entries[index];
        if (entry.tool && entry.tool->id)
            mentions.emplace_back(hashed(*entry.tool->id), index);
        if (entry.parentToolUseID)
            mentions.emplace_back(hashed(*entry.parentToolUseID), index);
        if (const std::string *call = answered(entry))
            mentions.emplace_back(hashed(*call), index);
    }
    std::sort(mentions.begin(), mentions.end());
    std::vector<int> spanning(cut + 1, 0);
    for (auto first = mentions.begin(); first != mentions.end();) {
        const auto next = std::find_if(first, mentions.end(), [&](const auto &mention) {
            return mention.first != first->first;
        });
        const std::size_t last = std::prev(next)->second;
        if (first->second < last) {
            ++spanning[first->second + 1];
            --spanning[last + 1];
        }
        first = next;
    }
    std::vector<bool> free(cut, false);
    int open = 0;
    for (std::size_t index = 0; index < cut; ++index) {
        open += spanning[index];
        free[index] = open == 0;
    }
    return free;
}

void TranscriptVisibleCache::reset()
{
    m_prefix.reset();
    m_opening.reset();
}

} // namespace quorl
