#pragma once

#include "record/sql_value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorl {

class Row;

// A record type's own columns, in the order the type lists them; never the
// four common columns, which the writer adds.
using Columns = std::vector<std::pair<std::string, SQLValue>>;

// How one record type maps to its table. The functions keep no state, so a
// schema is a constant usable from any thread.
template<typename T>
struct RecordSchema {
    std::string_view table;
    Columns (*encode)(const T &);
    T (*decode)(const Row &);
    void (*validate)(const T &);
};

// The validate of record types that have no rules of their own.
template<typename T>
void acceptEveryRecord(const T &)
{
}

} // namespace quorl
