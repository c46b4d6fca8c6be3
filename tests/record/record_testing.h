#pragma once

#include "core/time/date.h"
#include "record/row.h"
#include "record/sql_value.h"
#include "record/timestamp.h"
#include "support/failure_of.h"

#include <QUuid>

#include <functional>
#include <string>
#include <string_view>

namespace quorl::testing {

Date at(std::string_view timestamp);
QUuid uuid(std::string_view text);

// The row the store would hold for `record`: its own columns as encoded
// and the four common columns as the record carries them.
template<typename T>
Row storedRow(const T &record)
{
    Row::Values values;
    values.emplace("id", sqlUUID(record.id));
    values.emplace("created_at", sqlDate(record.createdAt));
    values.emplace("updated_at", sqlDate(record.updatedAt));
    values.emplace("deleted_at", sqlDate(record.deletedAt));
    for (const auto &[column, value] : T::schema.encode(record))
        values.insert_or_assign(column, value);
    return Row(std::string(T::schema.table), std::move(values));
}

Row withValue(const Row &row, const std::string &column, SQLValue value);
Row without(const Row &row, const std::string &column);

// The sentence with which decoding `row` as a T fails.
template<typename T>
std::string decodingFailure(const Row &row)
{
    return failureOf([&] { T::schema.decode(row); });
}

// The sentence with which validation refuses `record`.
template<typename T>
std::string refusal(const T &record)
{
    return failureOf([&] { T::schema.validate(record); });
}

// The column names that `record` encodes, in their order.
template<typename T>
std::vector<std::string> encodedColumns(const T &record)
{
    std::vector<std::string> names;
    for (const auto &pair : T::schema.encode(record))
        names.push_back(pair.first);
    return names;
}

} // namespace quorl::testing
