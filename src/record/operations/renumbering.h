#pragma once

#include "record/store_session.h"

#include <cstdint>
#include <vector>

namespace quorl {

// Gives the rows positions 1, 2, 3 … in the order given, inside the
// caller's transaction, writing only the rows whose position changes.
// Under a unique position index this holds only for rows in their old
// order with gaps, where each row moves down onto a place already free.
template <RecordType T>
void renumberRows(StoreSession &session, std::vector<T> rows)
{
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto position = static_cast<std::int64_t>(index + 1);
        if (rows[index].position == position)
            continue;
        rows[index].position = position;
        session.updateRow(rows[index]);
    }
}

} // namespace quorl
