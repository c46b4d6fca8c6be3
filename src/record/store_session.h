#pragma once

#include "core/time/clock.h"
#include "record/database/sqlite_database.h"
#include "record/record_schema.h"
#include "record/row.h"
#include "record/sql_value.h"
#include "record/store_record.h"

#include <QUuid>

#include <concepts>
#include <memory>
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

    // Other connections to the same file that a read beside the session's
    // own gave back when it ended, kept so that the next one neither opens
    // them and parses the schema again nor maps the file afresh; null when
    // none is left. Only the job that runs on the session takes and keeps
    // them. One whose write-ahead log is no longer at its name goes: it
    // would read the session's changes out of another file.
    std::unique_ptr<SQLiteDatabase> takeReaderBeside()
    {
        while (!m_readersBeside.empty()) {
            std::unique_ptr<SQLiteDatabase> reader = std::move(m_readersBeside.back());
            m_readersBeside.pop_back();
            if (!reader->journalReplaced())
                return reader;
        }
        return nullptr;
    }
    void keepReaderBeside(std::unique_ptr<SQLiteDatabase> reader) { m_readersBeside.push_back(std::move(reader)); }

    // The clock cut to whole milliseconds: exactly what the record keeps.
    Date now() const;

    // Nests inside an open transaction; see SQLiteDatabase.
    template<typename F>
    std::invoke_result_t<F &> transaction(F &&body)
    {
        return m_database.transaction(std::forward<F>(body));
    }

    // One read transaction around `body`; see SQLiteDatabase.
    template<typename F>
    std::invoke_result_t<F &> reading(F &&body)
    {
        return m_database.reading(std::forward<F>(body));
    }

    // Reads. None opens a transaction; a record that fails to decode fails
    // the whole read.
    //
    // The operations on records are defined in record/store_operations.h and
    // made once for every record type in record_operations.cpp, so a source
    // that reads or writes records does not generate them again.
    template<RecordType T>
    std::optional<T> fetch(const QUuid &id, bool includeDeleted = false);
    template<RecordType T>
    T require(const QUuid &id);
    // Ordered by creation time, then by insertion.
    template<RecordType T>
    std::vector<T> list(bool includeDeleted = false);
    // The caller's statement word for word; it must return every column the
    // type decodes. Rows are labelled with the type's table.
    template<RecordType T>
    std::vector<T> select(std::string_view sql, const std::vector<SQLValue> &values);
    // The placeholders ("?, ?, ?") and values of an IN list of ids, in order.
    static std::pair<std::string, std::vector<SQLValue>> list(const std::vector<QUuid> &ids);

    // Row writes inside the caller's transaction. The store decides the id's
    // form and the three times; the record's own stamps are never read. The
    // result is the row read back as stored.
    template<RecordType T>
    T insertRow(const T &record);
    template<RecordType T>
    T updateRow(const T &record);

    // One record per transaction, joining an open one.
    template<RecordType T>
    T insert(const T &record);
    template<RecordType T>
    T update(const T &record);
    // Soft delete: sets deleted_at and updated_at; the row stays.
    template<RecordType T>
    void remove(const QUuid &id);

private:
    static std::string fetchStatement(std::string_view table, bool includeDeleted);
    static std::string listStatement(std::string_view table, bool includeDeleted);
    void writeInsert(std::string_view table, const QUuid &id, const Columns &columns);
    void writeUpdate(std::string_view table, const QUuid &id, const Columns &columns);
    void softDelete(std::string_view table, const QUuid &id);
    [[noreturn]] static void failNoLiveRow(std::string_view table, const QUuid &id);

    SQLiteDatabase &m_database;
    const Clock &m_clock;
    std::vector<std::unique_ptr<SQLiteDatabase>> m_readersBeside;
};

} // namespace quorl
