#pragma once

#include "record/item.h"

#include <vector>

namespace quorl {

// The clause every backlog-ordered listing sorts by.
inline constexpr const char *backlogOrder
    = "CASE priority WHEN 'unsorted' THEN 0 WHEN 'high' THEN 1 WHEN 'normal' THEN 2 ELSE 3 END, "
      "rank, created_at, rowid";

// Puts items decoded from rows read in rowid order in the order that
// "ORDER BY " + backlogOrder gives those rows. Decoding is strict, so each
// key holds what its column must: one of the four priorities, an integer
// rank and a creation time whose fixed-width text sorts as the time does;
// the reading order settles the last ties as rowid does. For a whole
// backlog SQLite's sorter copies every wide row in and out again, which
// costs more than reading the rows.
void putInBacklogOrder(std::vector<Item> &items);

} // namespace quorl
