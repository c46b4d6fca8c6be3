#include "record/sql_value.h"

#include "record/timestamp.h"

namespace quorl {
namespace {

int storageClassPlace(SQLValue::Kind kind)
{
    switch (kind) {
    case SQLValue::Kind::null:
        return 0;
    case SQLValue::Kind::integer:
        return 1;
    case SQLValue::Kind::text:
        break;
    }
    return 2;
}

} // namespace

int compareStored(const SQLValue &left, const SQLValue &right)
{
    if (left.kind() != right.kind())
        return storageClassPlace(left.kind()) - storageClassPlace(right.kind());
    if (const std::int64_t *number = left.integer())
        return *number < *right.integer() ? -1 : *number > *right.integer() ? 1 : 0;
    // Compares as unsigned bytes, as memcmp does, whatever the bytes hold.
    if (const std::string *text = left.text())
        return text->compare(*right.text());
    return 0;
}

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
