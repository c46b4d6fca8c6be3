#include "governance/governance_document.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorl {

namespace {

std::vector<std::string> governanceDiffLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The lines of both texts as numbers, equal lines alike, kept only where
// the other text has the same line too: a line of one text alone is
// always removed or inserted, so the search, whose time grows with the
// edits, need not walk past it. A change of every line ending leaves it
// nothing to search.
struct SharedLines {
    std::vector<std::size_t> before;
    std::vector<std::size_t> after;
    // Where each kept line stands in its text.
    std::vector<std::size_t> beforeAt;
    std::vector<std::size_t> afterAt;
};

SharedLines sharedLines(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    std::unordered_map<std::string_view, std::size_t> numbers;
    for (const std::string &line : before)
        numbers.try_emplace(line, numbers.size());
    std::vector<bool> inBoth(numbers.size(), false);
    std::vector<std::optional<std::size_t>> afterNumbers;
    afterNumbers.reserve(after.size());
    for (const std::string &line : after) {
        const auto found = numbers.find(line);
        afterNumbers.push_back(found == numbers.end() ? std::nullopt : std::optional(found->second));
        if (found != numbers.end())
            inBoth[found->second] = true;
    }
    SharedLines shared;
    for (std::size_t at = 0; at < before.size(); ++at)
        if (const std::size_t number = numbers.at(before[at]); inBoth[number]) {
            shared.before.push_back(number);
            shared.beforeAt.push_back(at);
        }
    for (std::size_t at = 0; at < after.size(); ++at)
        if (afterNumbers[at]) {
            shared.after.push_back(*afterNumbers[at]);
            shared.afterAt.push_back(at);
        }
    return shared;
}

// Marks the removed old lines and the inserted new lines of a shortest
// edit script, by Myers' search in linear space: the middle snake of a
// shortest path splits the two texts where half its edits are made, and
// each half is searched again. Keeping the furthest points of every
// number of edits instead, to trace the path back, takes the lines times
// the edits in memory: gigabytes for a file of ten thousand lines that
// all changed, as a change of line endings makes them. Each split halves
// the edits, so the recursion goes no deeper than their logarithm.
class GovernanceEdits {
public:
    GovernanceEdits(const std::vector<std::size_t> &before, const std::vector<std::size_t> &after,
                    std::vector<bool> &removed, std::vector<bool> &inserted)
        : m_before(before), m_after(after), m_removed(removed), m_inserted(inserted)
    {
    }

    void mark(long oldLow, long oldHigh, long newLow, long newHigh)
    {
        while (oldLow < oldHigh && newLow < newHigh && old(oldLow) == fresh(newLow)) {
            ++oldLow;
            ++newLow;
        }
        while (oldLow < oldHigh && newLow < newHigh && old(oldHigh - 1) == fresh(newHigh - 1)) {
            --oldHigh;
            --newHigh;
        }
        if (oldLow == oldHigh || newLow == newHigh) {
            for (long line = oldLow; line < oldHigh; ++line)
                m_removed[std::size_t(line)] = true;
            for (long line = newLow; line < newHigh; ++line)
                m_inserted[std::size_t(line)] = true;
            return;
        }
        const auto [oldSplit, newSplit] = middle(oldLow, oldHigh, newLow, newHigh);
        mark(oldLow, oldSplit, newLow, newSplit);
        mark(oldSplit, oldHigh, newSplit, newHigh);
    }

private:
    std::size_t old(long line) const { return m_before[std::size_t(line)]; }
    std::size_t fresh(long line) const { return m_after[std::size_t(line)]; }

    // Where the forward search from the start and the backward search from
    // the end of the two ranges first overlap: a point on a shortest path.
    // The ranges differ in their first and in their last lines.
    std::pair<long, long> middle(long oldLow, long oldHigh, long newLow, long newHigh) const
    {
        const long n = oldHigh - oldLow;
        const long m = newHigh - newLow;
        const long most = (n + m + 1) / 2;
        const long offset = most;
        const long length = 2 * most + 2;
        std::vector<long> forward(std::size_t(length), -1);
        std::vector<long> backward(std::size_t(length), -1);
        forward[std::size_t(offset + 1)] = 0;
        backward[std::size_t(offset + 1)] = 0;
        const long delta = n - m;
        const bool odd = delta % 2 != 0;
        long forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
        for (long edits = 0; edits < most; ++edits) {
            for (long k = -edits + forwardStart; k <= edits - forwardEnd; k += 2) {
                const long at = offset + k;
                long x = (k == -edits || (k != edits && forward[std::size_t(at - 1)] < forward[std::size_t(at + 1)]))
                             ? forward[std::size_t(at + 1)]
                             : forward[std::size_t(at - 1)] + 1;
                long y = x - k;
                while (x < n && y < m && old(oldLow + x) == fresh(newLow + y)) {
                    ++x;
                    ++y;
                }
                forward[std::size_t(at)] = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (odd) {
                    const long opposite = offset + delta - k;
                    if (opposite >= 0 && opposite < length && backward[std::size_t(opposite)] != -1
                        && x >= n - backward[std::size_t(opposite)])
                        return {oldLow + x, newLow + y};
                }
            }
            for (long k = -edits + backwardStart; k <= edits - backwardEnd; k += 2) {
                const long at = offset + k;
                long x = (k == -edits
                          || (k != edits && backward[std::size_t(at - 1)] < backward[std::size_t(at + 1)]))
                             ? backward[std::size_t(at + 1)]
                             : backward[std::size_t(at - 1)] + 1;
                long y = x - k;
                while (x < n && y < m && old(oldHigh - x - 1) == fresh(newHigh - y - 1)) {
                    ++x;
                    ++y;
                }
                backward[std::size_t(at)] = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!odd) {
                    const long opposite = offset + delta - k;
                    if (opposite >= 0 && opposite < length && forward[std::size_t(opposite)] != -1) {
                        const long forwardX = forward[std::size_t(opposite)];
                        const long forwardY = offset + forwardX - opposite;
                        if (forwardX >= n - x)
                            return {oldLow + forwardX, newLow + forwardY};
                    }
                }
            }
        }
        // The searches always meet; two ranges with no line in common meet
        // where one is all removed and the other all inserted.
        return {oldHigh, newLow};
    }

    const std::vector<std::size_t> &m_before;
    const std::vector<std::size_t> &m_after;
    std::vector<bool> &m_removed;
    std::vector<bool> &m_inserted;
};

} // namespace

std::string GovernanceDocument::diff(const std::string &before, const std::string &after)
{
    const std::vector<std::string> oldLines = governanceDiffLines(before);
    const std::vector<std::string> newLines = governanceDiffLines(after);
    // Every line is an edit but those the search keeps.
    std::vector<bool> removed(oldLines.size(), true);
    std::vector<bool> inserted(newLines.size(), true);
    const SharedLines shared = sharedLines(oldLines, newLines);
    std::vector<bool> sharedRemoved(shared.before.size(), false);
    std::vector<bool> sharedInserted(shared.after.size(), false);
    GovernanceEdits(shared.before, shared.after, sharedRemoved, sharedInserted)
        .mark(0, long(shared.before.size()), 0, long(shared.after.size()));
    for (std::size_t at = 0; at < shared.before.size(); ++at)
        removed[shared.beforeAt[at]] = sharedRemoved[at];
    for (std::size_t at = 0; at < shared.after.size(); ++at)
        inserted[shared.afterAt[at]] = sharedInserted[at];

    std::vector<std::string> marked;
    std::size_t oldAt = 0;
    std::size_t newAt = 0;
    while (oldAt < oldLines.size() || newAt < newLines.size()) {
        while (oldAt < oldLines.size() && removed[oldAt])
            marked.push_back("-" + oldLines[oldAt++]);
        if (newAt < newLines.size() && inserted[newAt]) {
            marked.push_back("+" + newLines[newAt++]);
            continue;
        }
        if (oldAt < oldLines.size() && newAt < newLines.size()) {
            marked.push_back(" " + oldLines[oldAt]);
            ++oldAt;
            ++newAt;
        } else if (oldAt >= oldLines.size() && newAt >= newLines.size()) {
            break;
        } else if (oldAt < oldLines.size()) {
            marked.push_back(" " + oldLines[oldAt++]);
        } else {
            marked.push_back(" " + newLines[newAt++]);
        }
    }
    std::string joined;
    for (std::size_t index = 0; index < marked.size(); ++index) {
        if (index > 0)
            joined += "\n";
        joined += marked[index];
    }
    return joined;
}

} // namespace quorl
