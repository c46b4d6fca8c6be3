#pragma once

#include "record/row.h"

#include <vector>

namespace quorl {

// The clause every backlog-ordered listing sorts by.
inline constexpr const char *backlogOrder
    = "CASE priority WHEN 'unsorted' THEN 0 WHEN 'high' THEN 1 WHEN 'normal' THEN 2 ELSE 3 END, "
      "rank, created_at, rowid";

// Puts rows of items, read in rowid order, in the order that "ORDER BY " +
// backlogOrder gives them. For a whole backlog SQLite's sorter copies every
// wide row in and out again and compares the copies field by field, which
// costs more than reading the rows; here the keys are compared by SQLite's
// own rules, and the reading order settles the last ties as rowid does.
void putInBacklogOrder(std::vector<Row> &rows);

} // namespace quorl
