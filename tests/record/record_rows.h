#pragma once

#include "core/date.h"
#include "record/row.h"
#include "record/sql_value.h"
#include "record/timestamp.h"

#include "support/failure_of.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorl::testing {

inline Date at(std::string_view timestamp)
{
    return Timestamp::parse(timestamp);
}

inline QUuid uuidOf(std::string_view text)
{
    return QUuid::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// A record as read back from the store: stamped, as a stored row would be.
template<typename T>
T stampedSample(T record)
{
    record.createdAt = at("2026-03-01T08:00:00.000Z");
    record.updatedAt = at("2026-03-02T09:30:00.250Z");
    return record;
}

// The row the store would hold for `record`: its encoded columns and its
// four common columns as the record carries them.
template<typename T>
Row rowFor(const T &record)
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

inline Row withColumn(const Row &row, const std::string &column, SQLValue value)
{
    Row::Values values = row.values();
    values.insert_or_assign(column, std::move(value));
    return Row(row.table(), std::move(values));
}

inline Row withoutColumn(const Row &row, const std::string &column)
{
    Row::Values values = row.values();
    values.erase(column);
    return Row(row.table(), std::move(values));
}

template<typename T>
std::string decodeFailure(const Row &row)
{
    return failureOf([&] { T::schema.decode(row); });
}

template<typename T>
std::string validationFailure(const T &record)
{
    return failureOf([&] { T::schema.validate(record); });
}

template<typename T>
std::vector<std::string> encodedColumns(const T &record)
{
    std::vector<std::string> names;
    for (const auto &pair : T::schema.encode(record))
        names.push_back(pair.first);
    return names;
}

// One column of a row changed to a stored value, and the sentence with which
// decoding it then fails.
struct BadColumn {
    std::string column;
    SQLValue stored;
    std::string expected;
};

template<typename T>
void expectDecodeFailures(const T &record, const std::vector<BadColumn> &cases)
{
    const Row row = rowFor(record);
    for (const BadColumn &c : cases)
        EXPECT_EQ(decodeFailure<T>(withColumn(row, c.column, c.stored)), c.expected) << c.column;
}

} // namespace quorl::testing
