#pragma once

#include "core/time/date.h"
#include "record/cell_reads.h"
#include "record/sql_value.h"
#include "record/store_enum.h"
#include "record/store_record.h"
#include "record/types/party.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorl {

// The table a result was read for (used only in error sentences) and its
// column names, held once per result and shared by all of its rows. Where
// two columns share a name, the later one is the one found by that name.
class RowColumns {
public:
    RowColumns(std::string table, std::vector<std::string> names);
    // Shared by every row of a result, never copied.
    RowColumns(const RowColumns &) = delete;
    RowColumns &operator=(const RowColumns &) = delete;

    const std::string &table() const { return m_table; }
    // In the statement's order.
    const std::vector<std::string> &names() const { return m_names; }
    std::optional<std::size_t> find(std::string_view name) const;

private:
    // A name as its length and two words: its first and last eight bytes
    // (four for a shorter name, single bytes below that). Two names of up
    // to sixteen bytes are equal exactly when their keys are, so a lookup
    // compares no text unless the name is longer.
    struct NameKey {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::size_t size = 0;
        bool operator==(const NameKey &) const = default;
    };

    struct Slot {
        NameKey key;
        std::size_t column;
    };

    static NameKey keyOf(std::string_view name);
    static std::uint64_t hashOf(const NameKey &key);
    bool holds(const Slot &slot, const NameKey &key, std::string_view name) const;

    std::string m_table;
    std::vector<std::string> m_names;
    // An open-addressed table of each distinct name's key with its column;
    // decoders look up every column of every row by name, and a hash probe
    // costs a fraction of a binary search of string comparisons. Its size is
    // a power of two, at least twice the number of names.
    std::vector<Slot> m_slots;
    // The slot of a hash is its top bits: 64 less the table's size in bits.
    int m_shift = 0;
};

// One result row: its result's shared columns and one value per column.
// Getters refuse a value of the wrong kind with
// "<table>.<column> is not <description>.". The same reads by the column's
// place (`CellReads`) are for readers of a long result that name their
// columns in the statement and so know each place: a lookup by name for
// every cell of every row costs more than the read.
class Row : public CellReads<Row> {
public:
    using Values = std::map<std::string, SQLValue, std::less<>>;

    // `cells` holds one value per name of `columns`, in the same order.
    Row(std::shared_ptr<const RowColumns> columns, std::vector<SQLValue> cells);
    // A row of exactly these columns, as tests build them.
    Row(std::string table, const Values &values);

    const std::string &table() const { return m_columns->table(); }
    const std::vector<std::string> &columnNames() const { return m_columns->names(); }
    const std::vector<SQLValue> &cells() const { return m_cells; }
    // Every column by name, for comparing and rebuilding rows.
    Values values() const;

    // Throws "<table> has no column <column>." for a column the row lacks.
    const SQLValue &value(std::string_view column) const;
    // The place of the column among the row's cells, with the same refusal.
    std::size_t columnIndex(std::string_view name) const;

    QUuid uuid(std::string_view column) const { return uuidAt(columnIndex(column)); }
    std::optional<QUuid> optionalUUID(std::string_view column) const { return optionalUUIDAt(columnIndex(column)); }
    Date date(std::string_view column) const { return dateAt(columnIndex(column)); }
    std::optional<Date> optionalDate(std::string_view column) const { return optionalDateAt(columnIndex(column)); }
    bool boolean(std::string_view column) const { return booleanAt(columnIndex(column)); }
    std::string text(std::string_view column) const { return textAt(columnIndex(column)); }
    std::optional<std::string> optionalText(std::string_view column) const
    {
        return optionalTextAt(columnIndex(column));
    }
    std::int64_t integer(std::string_view column) const { return integerAt(columnIndex(column)); }
    std::optional<std::int64_t> optionalInteger(std::string_view column) const
    {
        return optionalIntegerAt(columnIndex(column));
    }
    // A stored party text; an unknown text fails with the party's own
    // sentence.
    std::optional<Party> optionalParty(std::string_view column) const;

    template<StoreEnum E>
    std::optional<E> optionalEnum(std::string_view column) const
    {
        return optionalEnumAt<E>(columnIndex(column));
    }

    template<StoreEnum E>
    E requiredEnum(std::string_view column) const
    {
        return requiredEnumAt<E>(columnIndex(column));
    }

    // The record with its four common fields read from the row.
    template<typename R>
    R stamped(R record) const
    {
        static_assert(std::is_base_of_v<StoreRecord, R>);
        stamp(record);
        return record;
    }

    [[noreturn]] void fail(std::string_view column, std::string_view description) const;
    [[noreturn]] void fail(std::size_t column, std::string_view description) const;

private:
    // Refills the cells of one row for each step of a statement.
    friend class SQLiteDatabase;

    friend class CellReads<Row>;

    // The stored text or integer, or none for a null value.
    std::optional<std::string_view> optionalTextCell(std::size_t column) const;
    std::optional<std::int64_t> optionalIntegerCell(std::size_t column) const;
    void stamp(StoreRecord &record) const;

    std::shared_ptr<const RowColumns> m_columns;
    std::vector<SQLValue> m_cells;
};

} // namespace quorl
