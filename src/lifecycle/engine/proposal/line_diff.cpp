#include "lifecycle/engine/proposal/line_diff.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <QHash>

namespace quorl {

namespace {

using DiffLine = ProposalDocument::DiffLine;

// A carriage return right before a line feed belongs to the same character,
// so that line feed does not end a line.
std::vector<std::string_view> planLinesOf(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' || (at > 0 && text[at - 1] == '\r'))
            continue;
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Canonically equivalent lines get the same number, so the table compares
// integers rather than normalising a line at every cell.
class PlanLineNumbers {
public:
    std::vector<std::int32_t> numbersOf(const std::vector<std::string_view> &lines)
    {
        std::vector<std::int32_t> numbers;
        numbers.reserve(lines.size());
        for (std::string_view line : lines) {
            const QString normal = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                                       .normalized(QString::NormalizationForm_C);
            auto known = m_numbers.constFind(normal);
            if (known == m_numbers.constEnd())
                known = m_numbers.insert(normal, static_cast<std::int32_t>(m_numbers.size()));
            numbers.push_back(*known);
        }
        return numbers;
    }

private:
    QHash<QString, std::int32_t> m_numbers;
};

// Row i of the table holds, for each column j from `from`, the length of the
// longest common subsequence of the old lines from i and the new lines from
// j. Rows are stored from column `from` on, since the walk never goes left.
using TableRow = std::vector<std::int32_t>;

class PlanDiffWalk {
public:
    PlanDiffWalk(const std::vector<std::string_view> &oldLines, std::vector<std::int32_t> oldNumbers,
                 const std::vector<std::string_view> &newLines, std::vector<std::int32_t> newNumbers,
                 std::size_t cellLimit)
        : m_oldLines(oldLines), m_newLines(newLines), m_old(std::move(oldNumbers)), m_new(std::move(newNumbers)),
          m_cellLimit(cellLimit)
    {
    }

    std::vector<DiffLine> run()
    {
        const std::size_t m = m_old.size();
        const std::size_t n = m_new.size();
        walkRows(0, m, 0, TableRow(n + 1, 0));
        for (; m_i < m; ++m_i)
            emit(DiffLine::Kind::removed, m_oldLines[m_i]);
        for (; m_j < n; ++m_j)
            emit(DiffLine::Kind::added, m_newLines[m_j]);
        return std::move(m_result);
    }

private:
    // Row i from row i + 1, over the columns from `from`.
    TableRow rowAbove(std::size_t i, std::size_t from, const TableRow &below) const
    {
        const std::size_t n = m_new.size();
        TableRow row(n + 1 - from, 0);
        for (std::size_t j = n; j-- > from;) {
            const std::size_t at = j - from;
            row[at] = m_old[i] == m_new[j] ? below[at + 1] + 1 : std::max(below[at], row[at + 1]);
        }
        return row;
    }

    // Walks the rows [top, bottom) from the current position, `bottomRow`
    // being row `bottom` from column `from`. A band small enough is built
    // whole; a larger one is halved, each half's bottom row computed afresh,
    // so only one row per halving is held besides the band.
    void walkRows(std::size_t top, std::size_t bottom, std::size_t from, TableRow bottomRow)
    {
        const std::size_t n = m_new.size();
        if (m_i >= bottom || m_j >= n)
            return;
        const std::size_t width = n + 1 - from;
        const std::size_t height = bottom - top + 1;
        if (bottom - top <= 1 || height * width <= m_cellLimit) {
            std::vector<TableRow> band(height);
            band[height - 1] = std::move(bottomRow);
            for (std::size_t i = bottom; i-- > top;)
                band[i - top] = rowAbove(i, from, band[i - top + 1]);
            walkBand(top, bottom, from, band);
            return;
        }
        const std::size_t middle = top + (bottom - top) / 2;
        TableRow middleRow = bottomRow;
        for (std::size_t i = bottom; i-- > middle;)
            middleRow = rowAbove(i, from, middleRow);
        walkRows(top, middle, from, std::move(middleRow));
        if (m_j >= n)
            return;
        // The second half starts where the first left off; the columns
        // before it are no longer needed.
        const std::size_t restFrom = m_j;
        bottomRow.erase(bottomRow.begin(), bottomRow.begin() + static_cast<std::ptrdiff_t>(restFrom - from));
        walkRows(middle, bottom, restFrom, std::move(bottomRow));
    }

    void walkBand(std::size_t top, std::size_t bottom, std::size_t from, const std::vector<TableRow> &band)
    {
        const std::size_t n = m_new.size();
        auto cell = [&](std::size_t i, std::size_t j) { return band[i - top][j - from]; };
        while (m_i < bottom && m_j < n) {
            if (m_old[m_i] == m_new[m_j]) {
                emit(DiffLine::Kind::same, m_oldLines[m_i]);
                ++m_i;
                ++m_j;
            } else if (cell(m_i + 1, m_j) < cell(m_i, m_j + 1)) {
                emit(DiffLine::Kind::added, m_newLines[m_j]);
                ++m_j;
            } else {
                emit(DiffLine::Kind::removed, m_oldLines[m_i]);
                ++m_i;
            }
        }
    }

    void emit(DiffLine::Kind kind, std::string_view text) { m_result.push_back({kind, std::string(text)}); }

    const std::vector<std::string_view> &m_oldLines;
    const std::vector<std::string_view> &m_newLines;
    std::vector<std::int32_t> m_old;
    std::vector<std::int32_t> m_new;
    std::size_t m_cellLimit;
    std::size_t m_i = 0;
    std::size_t m_j = 0;
    std::vector<DiffLine> m_result;
};

} // namespace

std::vector<DiffLine> LineDiff::lines(const std::string &oldText, const std::string &newText, std::size_t cellLimit)
{
    const std::vector<std::string_view> oldLines = planLinesOf(oldText);
    const std::vector<std::string_view> newLines = planLinesOf(newText);
    PlanLineNumbers numbers;
    std::vector<std::int32_t> oldNumbers = numbers.numbersOf(oldLines);
    std::vector<std::int32_t> newNumbers = numbers.numbersOf(newLines);
    return PlanDiffWalk(oldLines, std::move(oldNumbers), newLines, std::move(newNumbers), cellLimit).run();
}

std::vector<DiffLine> LineDiff::folded(const std::vector<DiffLine> &diff, int context)
{
    if (context < 0)
        throw std::invalid_argument("A diff's context cannot be negative.");
    std::vector<bool> kept(diff.size(), false);
    bool changed = false;
    const auto reach = static_cast<std::size_t>(context);
    for (std::size_t at = 0; at < diff.size(); ++at) {
        if (diff[at].kind == DiffLine::Kind::same)
            continue;
        changed = true;
        const std::size_t first = at > reach ? at - reach : 0;
        const std::size_t last = std::min(at + reach, diff.size() - 1);
        std::fill(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                  true);
    }
    if (!changed)
        return {};
    std::vector<DiffLine> result;
    for (std::size_t at = 0; at < diff.size(); ++at) {
        if (kept[at])
            result.push_back(diff[at]);
        else if (at == 0 || kept[at - 1])
            result.push_back({DiffLine::Kind::same, "…"});
    }
    return result;
}

} // namespace quorl
