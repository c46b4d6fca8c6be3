#include "record/sql_value.h"

#include "record/timestamp.h"

namespace quorl {

SQLValue sqlText(const std::optional<std::string> &text)
{
    return text ? SQLValue(*text) : SQLValue();
}

SQLValue sqlInteger(std::optional<std::int64_t> number)
{
    return number ? SQLValue(*number) : SQLValue();
}

SQLValue sqlBool(bool flag)
{
    return SQLValue(flag ? 1 : 0);
}

std::string storedUUID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower().toStdString();
}

SQLValue sqlUUID(const QUuid &id)
{
    return SQLValue(storedUUID(id));
}

SQLValue sqlUUID(const std::optional<QUuid> &id)
{
    return id ? sqlUUID(*id) : SQLValue();
}

SQLValue sqlDate(Date date)
{
    return SQLValue(Timestamp::format(date));
}

SQLValue sqlDate(const std::optional<Date> &date)
{
    return date ? sqlDate(*date) : SQLValue();
}

} // namespace quorl
