#pragma once

#include "core/time/date.h"
#include "record/types/item.h"

#include <cstdint>
#include <tuple>

namespace quorl {

// The clause every backlog-ordered listing sorts by.
inline constexpr const char *backlogOrder
    = "CASE priority WHEN 'unsorted' THEN 0 WHEN 'high' THEN 1 WHEN 'normal' THEN 2 ELSE 3 END, "
      "rank, created_at, rowid";

// The priority's place in that order, the clause's CASE: unsorted 0, high
// 1, normal 2, low 3.
int backlogPlace(ItemPriority priority);

// The item's key in that order bar the last rowid. Decoding is strict, so
// each part holds what its column must: one of the four priorities, an
// integer rank and a creation time whose fixed-width text sorts as the
// time does.
std::tuple<int, std::int64_t, Date> backlogKey(const Item &item);

} // namespace quorl
