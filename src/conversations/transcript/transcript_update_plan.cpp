#include "conversations/transcript/transcript_update_plan.h"

#include <algorithm>

namespace quorl::TranscriptUpdatePlan {

bool looksOpenDependent(const TranscriptEntry &entry)
{
    if (entry.line)
        return true;
    if (entry.tool && entry.tool->name == "AskUserQuestion")
        return false;
    return entry.isActivity();
}

std::size_t keptPrefix(std::span<const SharedTranscriptEntry> before, std::span<const SharedTranscriptEntry> after,
                       const OpenTest &wasOpen, const OpenTest &isOpen, bool mediaChanged)
{
    if (mediaChanged)
        return 0;
    const std::size_t common = std::min(before.size(), after.size());
    std::size_t kept = 0;
    while (kept < common && sameEntry(before[kept], after[kept])
           && (!looksOpenDependent(*after[kept]) || wasOpen(after[kept]->id) == isOpen(after[kept]->id)))
        ++kept;
    return kept;
}

ScrollPlan plan(const ScrollSituation &situation)
{
    if (situation.documentMode)
        return {false, situation.restyle};
    if (situation.emptyText)
        return {true, false};
    if (situation.following)
        return {true, situation.restyle && !situation.mediaOnly};
    return {false, situation.restyle};
}

TextComparison compare(QStringView before, QStringView after)
{
    const int oldLength = int(before.size());
    const int newLength = int(after.size());
    const int shorter = std::min(oldLength, newLength);
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && before[oldLength - 1 - suffix] == after[newLength - 1 - suffix])
        ++suffix;
    return {prefix, suffix, oldLength, newLength};
}

Remap::Remap(std::span<const SharedTranscriptEntry> before, const std::vector<int> &beforeLengths,
             std::span<const SharedTranscriptEntry> after, const std::vector<int> &afterLengths,
             std::map<std::string, TextComparison> comparisons)
    : m_comparisons(std::move(comparisons))
{
    for (std::size_t index = 0; index < before.size() && index < beforeLengths.size(); ++index)
        m_before.emplace_back(before[index]->id, beforeLengths[index]);
    int start = 0;
    for (std::size_t index = 0; index < after.size() && index < afterLengths.size(); ++index) {
        m_afterRanges.emplace(after[index]->id, std::pair(start, afterLengths[index]));
        start += afterLengths[index];
    }
}

std::optional<int> Remap::operator()(int index) const
{
    const std::size_t count = m_before.size();
    if (count == 0)
        return std::nullopt;
    std::size_t found = count - 1;
    int start = 0;
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (index < start + m_before[entry].second || entry + 1 == count) {
            found = entry;
            break;
        }
        start += m_before[entry].second;
    }
    const std::string &id = m_before[found].first;
    const auto range = m_afterRanges.find(id);
    if (range == m_afterRanges.end())
        return std::nullopt;
    int offset = std::max(0, index - start);
    if (const auto comparison = m_comparisons.find(id); comparison != m_comparisons.end()) {
        const TextComparison &text = comparison->second;
        if (offset >= text.oldLength - text.suffix)
            offset += text.newLength - text.oldLength;
        else if (offset > text.prefix)
            offset = std::min(text.newLength - text.suffix, offset);
    }
    const auto [newStart, newLength] = range->second;
    // An entry that now renders empty has no last character to land on.
    return std::max(0, newStart + std::clamp(offset, 0, std::max(0, newLength - 1)));
}

} // namespace quorl::TranscriptUpdatePlan
