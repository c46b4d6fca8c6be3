#include "record/database/row_cells.h"

#include "core/quorl_error.h"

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

std::optional<std::int64_t> RowCells::optionalIntegerCell(std::size_t column) const
{
    const Cell &cell = m_cells[column];
    if (cell.type == SQLITE_NULL)
        return std::nullopt;
    if (cell.type != SQLITE_INTEGER)
        fail(column, "an integer");
    return std::int64_t(sqlite3_value_int64(cell.value));
}

} // namespace quorl
