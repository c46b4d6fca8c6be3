#include "record/database/live_select.h"

namespace quorl {
namespace {

std::string liveClauses(std::string_view condition, std::string_view order)
{
    std::string clauses = " WHERE deleted_at IS NULL AND (";
    clauses += condition;
    clauses += ") ORDER BY ";
    clauses += order;
    return clauses;
}

} // namespace

std::string liveStatement(std::string_view table, std::string_view condition, std::string_view order)
{
    std::string sql = "SELECT * FROM ";
    sql += table;
    sql += liveClauses(condition, order);
    return sql;
}

std::vector<std::int64_t> firstLiveRowids(StoreSession &session, std::string_view table, std::string_view condition,
                                          std::string_view order, const std::vector<SQLValue> &values,
                                          std::int64_t limit)
{
    std::string sql = "SELECT rowid FROM ";
    sql += table;
    sql += liveClauses(condition, order);
    sql += " LIMIT ";
    sql += std::to_string(limit);
    std::vector<std::int64_t> rowids;
    session.database().forEachRow(sql, values, table,
                                  [&rowids](const Row &row) { rowids.push_back(*row.cells().front().integer()); });
    return rowids;
}

std::string rowStatement(std::string_view table)
{
    std::string sql = "SELECT * FROM ";
    sql += table;
    sql += " WHERE rowid = ?";
    return sql;
}

} // namespace quorl
