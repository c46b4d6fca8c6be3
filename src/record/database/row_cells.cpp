#include "record/database/row_cells.h"

#include "core/quorl_error.h"
#include "record/timestamp.h"
#include "record/uuid_text.h"

#include <sqlite3.h>

namespace quorl {

RowCells::RowCells(sqlite3_stmt *statement, std::string_view table)
    : m_statement(statement), m_table(table), m_cells(std::size_t(sqlite3_column_count(statement)))
{
}

void RowCells::take()
{
    for (std::size_t column = 0; column < m_cells.size(); ++column) {
        // Reached once and then read unchecked, as the reading into values
        // does: safe with the connection used by one thread at a time.
        sqlite3_value *const value = sqlite3_column_value(m_statement, int(column));
        const int type = sqlite3_value_type(value);
        if (type != SQLITE_INTEGER && type != SQLITE_TEXT && type != SQLITE_NULL)
            throw QuorlError(std::string(m_table) + "." + sqlite3_column_name(m_statement, int(column))
                             + " holds a value type the record does not use.");
        m_cells[column] = {value, type};
    }
}

void RowCells::fail(std::size_t column, std::string_view description) const
{
    throw QuorlError(std::string(m_table) + "." + sqlite3_column_name(m_statement, int(column)) + " is not "
                     + std::string(description) + ".");
}

std::optional<std::string_view> RowCells::optionalTextCell(std::size_t column) const
{
    const Cell &cell = m_cells[column];
    if (cell.type == SQLITE_NULL)
        return std::nullopt;
    if (cell.type != SQLITE_TEXT)
        fail(column, "text");
    // The text first, then its length, as SQLite asks.
    const auto *const text = reinterpret_cast<const char *>(sqlite3_value_text(cell.value));
    return std::string_view(text, std::size_t(sqlite3_value_bytes(cell.value)));
}

std::optional<std::string> RowCells::optionalTextAt(std::size_t column) const
{
    if (const auto text = optionalTextCell(column))
        return std::string(*text);
    return std::nullopt;
}

std::string RowCells::textAt(std::size_t column) const
{
    if (const auto text = optionalTextCell(column))
        return std::string(*text);
    fail(column, "present");
}

std::optional<std::int64_t> RowCells::optionalIntegerAt(std::size_t column) const
{
    const Cell &cell = m_cells[column];
    if (cell.type == SQLITE_NULL)
        return std::nullopt;
    if (cell.type != SQLITE_INTEGER)
        fail(column, "an integer");
    return std::int64_t(sqlite3_value_int64(cell.value));
}

std::int64_t RowCells::integerAt(std::size_t column) const
{
    if (const auto number = optionalIntegerAt(column))
        return *number;
    fail(column, "present");
}

bool RowCells::booleanAt(std::size_t column) const
{
    const std::int64_t number = integerAt(column);
    if (number != 0 && number != 1)
        fail(column, "a boolean");
    return number == 1;
}

std::optional<QUuid> RowCells::optionalUUIDAt(std::size_t column) const
{
    const auto text = optionalTextCell(column);
    if (!text)
        return std::nullopt;
    if (const auto id = uuidFromText(*text))
        return id;
    fail(column, "a UUID");
}

QUuid RowCells::uuidAt(std::size_t column) const
{
    if (const auto id = optionalUUIDAt(column))
        return *id;
    fail(column, "present");
}

std::optional<Date> RowCells::optionalDateAt(std::size_t column) const
{
    const auto text = optionalTextCell(column);
    if (!text)
        return std::nullopt;
    return Timestamp::parse(*text);
}

Date RowCells::dateAt(std::size_t column) const
{
    if (const auto date = optionalDateAt(column))
        return *date;
    fail(column, "present");
}

std::optional<std::size_t> RowCells::optionalEnumIndex(std::size_t column,
                                                       const std::vector<std::string_view> &rawValues) const
{
    const auto text = optionalTextCell(column);
    if (!text)
        return std::nullopt;
    if (const auto index = rawValueIndex(rawValues, *text))
        return index;
    std::string list;
    for (const std::string_view raw : rawValues) {
        if (!list.empty())
            list += ", ";
        list += raw;
    }
    fail(column, "one of " + list + " but '" + std::string(*text) + "'");
}

} // namespace quorl
