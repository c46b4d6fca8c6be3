#pragma once

#include "core/clock.h"
#include "record/record_schema.h"
#include "record/row.h"
#include "record/sql_value.h"
#include "record/sqlite_database.h"
#include "record/store_record.h"

#include <QUuid>

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorl {

// A record type: the four common fields first, and a constant schema that
// names its table and maps it to rows.
template<typename T>
concept RecordType = std::is_base_of_v<StoreRecord, T> && requires {
    { T::schema } -> std::convertible_to<const RecordSchema<T> &>;
};

// The project store as seen from its own executor: every operation here is
// synchronous and runs inside a job of ProjectStore::perform or
// ProjectStore::transaction, one job at a time. Store operations group
// their row writes in one transaction:
//
//     co_await store.transaction([=](StoreSession &session) {
//         Input input = session.require<Input>(inputID);
//         ...
//         session.updateRow(input);
//         session.insertRow(event);
//         return input;
//     });
//
// Reads see the open transaction's own rows. Ids are bound in lower case;
// "No live <table> row <ID>." names a missing or soft-deleted record.
class StoreSession {
public:
    StoreSession(SQLiteDatabase &database, const Clock &clock);

    // For the few reads of bare numbers or ids; everything else goes
    // through the operations below.
    SQLiteDatabase &database() { return m_database; }

    // The clock cut to whole milliseconds: exactly what the record keeps.
    Date now() const;

    // Nests inside an open transaction; see SQLiteDatabase.
    template<typename F>
    std::invoke_result_t<F &> transaction(F &&body)
    {
        return m_database.transaction(std::forward<F>(body));
    }

    // Reads. None opens a transaction; a record that fails to decode fails
    // the whole read.
    template<RecordType T>
    std::optional<T> fetch(const QUuid &id, bool includeDeleted = false)
    {
        std::vector<T> found = select<T>(fetchStatement(T::schema.table, includeDeleted), {sqlUUID(id)});
        return found.empty() ? std::nullopt : std::optional<T>(std::move(found.front()));
    }
    template<RecordType T>
    T require(const QUuid &id)
    {
        if (std::optional<T> found = fetch<T>(id))
            return std::move(*found);
        failNoLiveRow(T::schema.table, id);
    }
    // Ordered by creation time, then by insertion.
    template<RecordType T>
    std::vector<T> list(bool includeDeleted = false)
    {
        return select<T>(listStatement(T::schema.table, includeDeleted), {});
    }
    // The caller's statement word for word; it must return every column the
    // type decodes. Rows are labelled with the type's table.
    template<RecordType T>
    std::vector<T> select(std::string_view sql, const std::vector<SQLValue> &values)
    {
        // Each row is decoded as it is read, so the rows are never all held.
        std::vector<T> records;
        const RecordDecoding decoding;
        m_database.forEachRow(sql, values, T::schema.table,
                              [&records](const Row &row) { records.push_back(T::schema.decode(row)); });
        return records;
    }
    // The placeholders ("?, ?, ?") and values of an IN list of ids, in order.
    static std::pair<std::string, std::vector<SQLValue>> list(const std::vector<QUuid> &ids);

    // Row writes inside the caller's transaction. The store decides the id's
    // form and the three times; the record's own stamps are never read. The
    // result is the row read back as stored.
    template<RecordType T>
    T insertRow(const T &record)
    {
        T::schema.validate(record);
        writeInsert(T::schema.table, record.id, T::schema.encode(record));
        return require<T>(record.id);
    }
    template<RecordType T>
    T updateRow(const T &record)
    {
        T::schema.validate(record);
        writeUpdate(T::schema.table, record.id, T::schema.encode(record));
        return require<T>(record.id);
    }

    // One record per transaction, joining an open one.
    template<RecordType T>
    T insert(const T &record)
    {
        return transaction([&] { return insertRow(record); });
    }
    template<RecordType T>
    T update(const T &record)
    {
        return transaction([&] { return updateRow(record); });
    }
    // Soft delete: sets deleted_at and updated_at; the row stays.
    template<RecordType T>
    void remove(const QUuid &id)
    {
        softDelete(T::schema.table, id);
    }

private:
    static std::string fetchStatement(std::string_view table, bool includeDeleted);
    static std::string listStatement(std::string_view table, bool includeDeleted);
    void writeInsert(std::string_view table, const QUuid &id, const Columns &columns);
    void writeUpdate(std::string_view table, const QUuid &id, const Columns &columns);
    void softDelete(std::string_view table, const QUuid &id);
    [[noreturn]] static void failNoLiveRow(std::string_view table, const QUuid &id);

    SQLiteDatabase &m_database;
    const Clock &m_clock;
};

} // namespace quorl
