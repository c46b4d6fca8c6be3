#include "record/live_select.h"

namespace quorl {

std::string liveStatement(std::string_view table, std::string_view condition, std::string_view order,
                          std::optional<std::int64_t> limit)
{
    std::string sql = "SELECT * FROM ";
    sql += table;
    sql += " WHERE deleted_at IS NULL AND (";
    sql += condition;
    sql += ") ORDER BY ";
    sql += order;
    if (limit) {
        sql += " LIMIT ";
        sql += std::to_string(*limit);
    }
    return sql;
}

} // namespace quorl
