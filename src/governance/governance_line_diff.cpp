#include "governance/governance_document.h"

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

// Marks the removed old lines and the inserted new lines of a shortest
// edit script, found by Myers' greedy search and traced back through the
// furthest points it kept for each number of edits.
void markGovernanceEdits(const std::vector<std::string> &before, const std::vector<std::string> &after,
                         std::vector<bool> &removed, std::vector<bool> &inserted)
{
    const long n = static_cast<long>(before.size());
    const long m = static_cast<long>(after.size());
    const long offset = n + m + 1;
    std::vector<long> furthest(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long edits = 0; edits <= n + m && found < 0; ++edits) {
        trace.push_back(furthest);
        for (long diagonal = -edits; diagonal <= edits; diagonal += 2) {
            const auto at = [&](long k) -> long & { return furthest[static_cast<std::size_t>(k + offset)]; };
            long x = (diagonal == -edits || (diagonal != edits && at(diagonal - 1) < at(diagonal + 1)))
                         ? at(diagonal + 1)
                         : at(diagonal - 1) + 1;
            long y = x - diagonal;
            while (x < n && y < m && before[static_cast<std::size_t>(x)] == after[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            at(diagonal) = x;
            if (x >= n && y >= m) {
                found = edits;
                break;
            }
        }
    }
    long x = n;
    long y = m;
    for (long edits = found; edits > 0; --edits) {
        const std::vector<long> &previous = trace[static_cast<std::size_t>(edits)];
        const auto at = [&](long k) { return previous[static_cast<std::size_t>(k + offset)]; };
        const long diagonal = x - y;
        const bool down = diagonal == -edits || (diagonal != edits && at(diagonal - 1) < at(diagonal + 1));
        const long previousDiagonal = down ? diagonal + 1 : diagonal - 1;
        const long previousX = at(previousDiagonal);
        const long previousY = previousX - previousDiagonal;
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        if (down)
            inserted[static_cast<std::size_t>(previousY)] = true;
        else
            removed[static_cast<std::size_t>(previousX)] = true;
        x = previousX;
        y = previousY;
    }
}

} // namespace

std::string GovernanceDocument::diff(const std::string &before, const std::string &after)
{
    const std::vector<std::string> oldLines = governanceDiffLines(before);
    const std::vector<std::string> newLines = governanceDiffLines(after);
    std::vector<bool> removed(oldLines.size(), false);
    std::vector<bool> inserted(newLines.size(), false);
    markGovernanceEdits(oldLines, newLines, removed, inserted);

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
