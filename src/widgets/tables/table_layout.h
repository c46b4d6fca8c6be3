#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorl {

// The natural widths the fixed columns of a table report, by column index.
using ColumnWidths = std::map<int, double>;

namespace TableWidths {

// The share of the width the fixed columns may take while some column is
// flexible; the flexible ones share the rest.
inline constexpr double fixedShare = 0.6;

// Fits the fixed columns into the width: all keep their natural widths
// while they fit, else the narrow ones keep theirs and the widest are cut
// to equal shares of what is left. No room yet (a width of 0 or less)
// leaves them as they are.
ColumnWidths allocate(const ColumnWidths &widths, double width, bool flexible);
// Only a move of more than half a point is a new table width, so measuring
// and layout settle instead of repeating.
bool moved(double stored, double learned);
// Each index at its largest report.
void combine(ColumnWidths &into, const ColumnWidths &report);

} // namespace TableWidths

// One section of a table: its title (none when the rows are not grouped)
// and the positions of its rows in the table's list.
struct TableSection {
    std::optional<QString> title;
    std::vector<int> rows;
    bool operator==(const TableSection &) const = default;
};

namespace TableGroups {

using Group = std::function<QString(int row)>;

// Without a group function one untitled section of every row (also of no
// rows); with one, a section per key in the order keys first appear.
std::vector<TableSection> sections(int rowCount, const Group &group);

// The positions 0 … n-1 sorted by ascending key; equal keys keep their
// order, so grouped rows stay in the order the list gave them.
std::vector<std::size_t> orderedPositions(const std::vector<int> &keys);

// The rows sorted by ascending key, rows of one key in their input order.
template <typename Row, typename Key>
std::vector<Row> ordered(const std::vector<Row> &rows, Key key)
{
    std::vector<int> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys.push_back(key(row));
    std::vector<Row> result;
    result.reserve(rows.size());
    for (std::size_t position : orderedPositions(keys))
        result.push_back(rows[position]);
    return result;
}

} // namespace TableGroups

} // namespace quorl
