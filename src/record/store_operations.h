#pragma once

// The bodies of the store's record operations. Only the sources that make
// them for a record type include this: record_operations.cpp for the
// application's records, and a test for record types of its own.

#include "record/project_store.h"
#include "record/store_session.h"

namespace quorl {

template<RecordType T>
std::optional<T> StoreSession::fetch(const QUuid &id, bool includeDeleted)
{
    std::vector<T> found = select<T>(fetchStatement(T::schema.table, includeDeleted), {sqlUUID(id)});
    return found.empty() ? std::nullopt : std::optional<T>(std::move(found.front()));
}

template<RecordType T>
T StoreSession::require(const QUuid &id)
{
    if (std::optional<T> found = fetch<T>(id))
        return std::move(*found);
    failNoLiveRow(T::schema.table, id);
}

template<RecordType T>
std::vector<T> StoreSession::list(bool includeDeleted)
{
    return select<T>(listStatement(T::schema.table, includeDeleted), {});
}

template<RecordType T>
std::vector<T> StoreSession::select(std::string_view sql, const std::vector<SQLValue> &values)
{
    // Each row is decoded as it is read, so the rows are never all held.
    std::vector<T> records;
    const RecordDecoding decoding;
    m_database.forEachRow(sql, values, T::schema.table,
                          [&records](const Row &row) { records.push_back(T::schema.decode(row)); });
    return records;
}

template<RecordType T>
T StoreSession::insertRow(const T &record)
{
    T::schema.validate(record);
    writeInsert(T::schema.table, record.id, T::schema.encode(record));
    return require<T>(record.id);
}

template<RecordType T>
T StoreSession::updateRow(const T &record)
{
    T::schema.validate(record);
    writeUpdate(T::schema.table, record.id, T::schema.encode(record));
    return require<T>(record.id);
}

template<RecordType T>
T StoreSession::insert(const T &record)
{
    return transaction([&] { return insertRow(record); });
}

template<RecordType T>
T StoreSession::update(const T &record)
{
    return transaction([&] { return updateRow(record); });
}

template<RecordType T>
void StoreSession::remove(const QUuid &id)
{
    softDelete(T::schema.table, id);
}

template<RecordType T>
QCoro::Task<std::optional<T>> ProjectStore::fetch(QUuid id, bool includeDeleted)
{
    return perform([id, includeDeleted](StoreSession &session) { return session.fetch<T>(id, includeDeleted); });
}

template<RecordType T>
QCoro::Task<std::vector<T>> ProjectStore::list(bool includeDeleted)
{
    return perform([includeDeleted](StoreSession &session) { return session.list<T>(includeDeleted); });
}

template<RecordType T>
QCoro::Task<T> ProjectStore::insert(T record)
{
    return perform([record = std::move(record)](StoreSession &session) { return session.insert(record); });
}

template<RecordType T>
QCoro::Task<T> ProjectStore::update(T record)
{
    return perform([record = std::move(record)](StoreSession &session) { return session.update(record); });
}

template<RecordType T>
QCoro::Task<void> ProjectStore::remove(QUuid id)
{
    return perform([id](StoreSession &session) { session.remove<T>(id); });
}

} // namespace quorl

// Makes every record operation for the record type `T`.
#define QUORL_MAKE_RECORD_OPERATIONS(T)                                                                              \
    template std::optional<T> quorl::StoreSession::fetch<T>(const QUuid &, bool);                                    \
    template T quorl::StoreSession::require<T>(const QUuid &);                                                       \
    template std::vector<T> quorl::StoreSession::list<T>(bool);                                                      \
    template std::vector<T> quorl::StoreSession::select<T>(std::string_view, const std::vector<SQLValue> &);         \
    template T quorl::StoreSession::insertRow<T>(const T &);                                                         \
    template T quorl::StoreSession::updateRow<T>(const T &);                                                         \
    template T quorl::StoreSession::insert<T>(const T &);                                                            \
    template T quorl::StoreSession::update<T>(const T &);                                                            \
    template void quorl::StoreSession::remove<T>(const QUuid &);                                                     \
    template QCoro::Task<std::optional<T>> quorl::ProjectStore::fetch<T>(QUuid, bool);                               \
    template QCoro::Task<std::vector<T>> quorl::ProjectStore::list<T>(bool);                                         \
    template QCoro::Task<T> quorl::ProjectStore::insert<T>(T);                                                       \
    template QCoro::Task<T> quorl::ProjectStore::update<T>(T);                                                       \
    template QCoro::Task<void> quorl::ProjectStore::remove<T>(QUuid)
