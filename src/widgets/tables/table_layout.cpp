#include "widgets/tables/table_layout.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace quorl {

ColumnWidths TableWidths::allocate(const ColumnWidths &widths, double width, bool flexible)
{
    if (width <= 0)
        return widths;
    double budget = width * (flexible ? fixedShare : 1.0);
    double total = 0;
    for (const auto &[index, natural] : widths)
        total += natural;
    if (total <= budget)
        return widths;
    std::vector<std::pair<int, double>> left(widths.begin(), widths.end());
    std::stable_sort(left.begin(), left.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    ColumnWidths result;
    for (std::size_t next = 0; next < left.size(); ++next) {
        const double share = budget / double(left.size() - next);
        if (left[next].second <= share) {
            result[left[next].first] = left[next].second;
            budget -= left[next].second;
            continue;
        }
        for (std::size_t rest = next; rest < left.size(); ++rest)
            result[left[rest].first] = share;
        break;
    }
    return result;
}

bool TableWidths::moved(double stored, double learned)
{
    return std::abs(learned - stored) > 0.5;
}

void TableWidths::combine(ColumnWidths &into, const ColumnWidths &report)
{
    for (const auto &[index, width] : report) {
        auto [place, added] = into.emplace(index, width);
        if (!added)
            place->second = std::max(place->second, width);
    }
}

std::vector<TableSection> TableGroups::sections(int rowCount, const Group &group)
{
    if (!group) {
        TableSection all;
        for (int row = 0; row < rowCount; ++row)
            all.rows.push_back(row);
        return {all};
    }
    std::vector<TableSection> sections;
    QHash<QString, std::size_t> placeOf;
    for (int row = 0; row < rowCount; ++row) {
        const QString key = group(row);
        auto place = placeOf.constFind(key);
        if (place == placeOf.constEnd()) {
            place = placeOf.insert(key, sections.size());
            sections.push_back({key, {}});
        }
        sections[*place].rows.push_back(row);
    }
    return sections;
}

std::vector<std::size_t> TableGroups::orderedPositions(const std::vector<int> &keys)
{
    std::vector<std::size_t> positions(keys.size());
    std::iota(positions.begin(), positions.end(), std::size_t(0));
    std::sort(positions.begin(), positions.end(), [&keys](std::size_t lhs, std::size_t rhs) {
        return keys[lhs] != keys[rhs] ? keys[lhs] < keys[rhs] : lhs < rhs;
    });
    return positions;
}

} // namespace quorl
