#pragma once

#include "record/cell_reads.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace quorl {

// The cells of the row a statement stands on, read straight from SQLite by
// their places in the statement: for the readers of long results, which
// copying each cell into a value first cost a good part of the reading.
// Each read and each refusal is that of Row's read by the same place. Valid
// only while SQLiteDatabase::forEachCells hands it to its reader.
class RowCells : public CellReads<RowCells> {
public:
    RowCells(const RowCells &) = delete;
    RowCells &operator=(const RowCells &) = delete;

    [[noreturn]] void fail(std::size_t column, std::string_view description) const;

private:
    friend class SQLiteDatabase;
    friend class CellReads<RowCells>;

    struct Cell {
        sqlite3_value *value = nullptr;
        int type = 0;
    };

    RowCells(sqlite3_stmt *statement, std::string_view table);
    // Takes the cells of the row the statement has just stepped to,
    // refusing a value of a type the record does not use as reading the
    // row into values refuses it.
    void take();

    // The stored text or integer, or none for a null value.
    std::optional<std::string_view> optionalTextCell(std::size_t column) const;
    std::optional<std::int64_t> optionalIntegerCell(std::size_t column) const;

    sqlite3_stmt *m_statement;
    std::string_view m_table;
    std::vector<Cell> m_cells;
};

} // namespace quorl
