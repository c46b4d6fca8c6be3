#include "record_testing.h"

namespace quorl::testing {

Date at(std::string_view timestamp)
{
    return Timestamp::parse(timestamp);
}

QUuid uuid(std::string_view text)
{
    return QUuid::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

Row withValue(const Row &row, const std::string &column, SQLValue value)
{
    Row::Values values = row.values();
    values.insert_or_assign(column, std::move(value));
    return Row(row.table(), std::move(values));
}

Row without(const Row &row, const std::string &column)
{
    Row::Values values = row.values();
    values.erase(column);
    return Row(row.table(), std::move(values));
}

} // namespace quorl::testing
