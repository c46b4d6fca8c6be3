#include "record/store_session.h"

#include "core/quorl_error.h"
#include "record/timestamp.h"

namespace quorl {
namespace {

std::string quotedNames(const Columns &columns, std::string_view suffix)
{
    std::string text;
    for (const auto &[name, value] : columns) {
        text += ", \"";
        text += name;
        text += '"';
        text += suffix;
    }
    return text;
}

} // namespace

StoreSession::StoreSession(SQLiteDatabase &database, const Clock &clock) : m_database(database), m_clock(clock) {}

Date StoreSession::now() const
{
    const Date reading = m_clock.now();
    // A time the timestamp text cannot hold (outside years 0 to 9999) is
    // kept as the clock gave it.
    try {
        return Timestamp::parse(Timestamp::format(reading));
    } catch (const QuorlError &) {
        return reading;
    }
}

std::string StoreSession::fetchStatement(std::string_view table, bool includeDeleted)
{
    std::string sql = "SELECT * FROM " + std::string(table) + " WHERE id = ?";
    if (!includeDeleted)
        sql += " AND deleted_at IS NULL";
    return sql;
}

std::string StoreSession::listStatement(std::string_view table, bool includeDeleted)
{
    std::string sql = "SELECT * FROM " + std::string(table);
    if (!includeDeleted)
        sql += " WHERE deleted_at IS NULL";
    sql += " ORDER BY created_at, rowid";
    return sql;
}

std::pair<std::string, std::vector<SQLValue>> StoreSession::list(const std::vector<QUuid> &ids)
{
    std::pair<std::string, std::vector<SQLValue>> placeholders;
    for (const QUuid &id : ids) {
        if (!placeholders.second.empty())
            placeholders.first += ", ";
        placeholders.first += '?';
        placeholders.second.push_back(sqlUUID(id));
    }
    return placeholders;
}

void StoreSession::writeInsert(std::string_view table, const QUuid &id, const Columns &columns)
{
    const SQLValue time = sqlDate(now());
    std::vector<SQLValue> values{sqlUUID(id), time, time, SQLValue()};
    std::string placeholders = "?, ?, ?, ?";
    for (const auto &[name, value] : columns) {
        values.push_back(value);
        placeholders += ", ?";
    }
    m_database.run("INSERT INTO " + std::string(table)
                       + " (\"id\", \"created_at\", \"updated_at\", \"deleted_at\"" + quotedNames(columns, "")
                       + ") VALUES (" + placeholders + ")",
                   values);
}

void StoreSession::writeUpdate(std::string_view table, const QUuid &id, const Columns &columns)
{
    std::vector<SQLValue> values{sqlDate(now())};
    for (const auto &[name, value] : columns)
        values.push_back(value);
    values.push_back(sqlUUID(id));
    const std::int64_t changed = m_database.run("UPDATE " + std::string(table) + " SET \"updated_at\" = ?"
                                                    + quotedNames(columns, " = ?")
                                                    + " WHERE id = ? AND deleted_at IS NULL",
                                                values);
    if (changed != 1)
        failNoLiveRow(table, id);
}

void StoreSession::softDelete(std::string_view table, const QUuid &id)
{
    transaction([&] {
        const SQLValue time = sqlDate(now());
        const std::int64_t changed =
            m_database.run("UPDATE " + std::string(table)
                               + " SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
                           {time, time, sqlUUID(id)});
        if (changed != 1)
            failNoLiveRow(table, id);
    });
}

void StoreSession::failNoLiveRow(std::string_view table, const QUuid &id)
{
    throw QuorlError("No live " + std::string(table) + " row "
                     + id.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

} // namespace quorl
