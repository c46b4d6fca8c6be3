#pragma once

#include "record/sql_value.h"
#include "record/store_session.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The one statement form of the store's record queries: live rows of one
// table that meet a condition, in a fixed order.
std::string liveStatement(std::string_view table, std::string_view condition, std::string_view order);

// The rowids of the first `limit` of those rows, in that order.
std::vector<std::int64_t> firstLiveRowids(StoreSession &session, std::string_view table, std::string_view condition,
                                          std::string_view order, const std::vector<SQLValue> &values,
                                          std::int64_t limit);
// Reads one row of `table` whole by its rowid.
std::string rowStatement(std::string_view table);

template <typename T>
std::vector<T> selectLive(StoreSession &session, std::string_view condition, std::string_view order,
                          std::vector<SQLValue> values = {}, std::optional<std::int64_t> limit = std::nullopt)
{
    if (!limit)
        return session.select<T>(liveStatement(T::schema.table, condition, order), std::move(values));
    // A capped read picks its rows by rowid first and only then reads those
    // rows whole. Capped in one statement, SQLite copies every matching row
    // whole into its sorter to keep the first few, which for a long table
    // costs many times the reading of the rows it returns. Nothing else runs
    // on the store between the two steps.
    std::vector<T> records;
    const std::string byRowid = rowStatement(T::schema.table);
    for (const std::int64_t rowid : firstLiveRowids(session, T::schema.table, condition, order, values, *limit)) {
        for (T &record : session.select<T>(byRowid, {SQLValue(rowid)}))
            records.push_back(std::move(record));
    }
    return records;
}

template <typename T>
std::optional<T> firstLive(StoreSession &session, std::string_view condition, std::string_view order,
                           std::vector<SQLValue> values = {})
{
    auto rows = selectLive<T>(session, condition, order, std::move(values));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// The live records of `ids` by id, read in one statement: what a fetch of
// each would give. In the order of the ids' index, SQLite finds them
// already sorted, where any other order copies every row whole into a
// sorter.
template <typename T>
std::map<QUuid, T> liveByID(StoreSession &session, const std::vector<QUuid> &ids)
{
    std::map<QUuid, T> found;
    if (ids.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(ids);
    for (T &record : selectLive<T>(session, "id IN (" + placeholders + ")", "id", std::move(values)))
        found.emplace(record.id, std::move(record));
    return found;
}

} // namespace quorl
