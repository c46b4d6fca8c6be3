#include "record/sql_value.h"

#include "record/timestamp.h"

namespace quorl {

SQLValue::SQLValue() noexcept : m_payload(std::monostate{}) {}
SQLValue::SQLValue(const SQLValue &other) = default;
SQLValue::SQLValue(SQLValue &&other) noexcept = default;
SQLValue &SQLValue::operator=(const SQLValue &other) = default;
SQLValue &SQLValue::operator=(SQLValue &&other) noexcept = default;
SQLValue::~SQLValue() = default;

SQLValue::SQLValue(std::nullptr_t) : m_payload(std::monostate{}) {}
SQLValue::SQLValue(std::int64_t number) : m_payload(number) {}
SQLValue::SQLValue(int number) : m_payload(std::int64_t(number)) {}
SQLValue::SQLValue(std::string text) : m_payload(std::move(text)) {}
SQLValue::SQLValue(const char *text) : m_payload(std::string(text)) {}

void SQLValue::assignText(std::string_view text)
{
    if (std::string *held = std::get_if<std::string>(&m_payload))
        held->assign(text.data(), text.size());
    else
        m_payload.emplace<std::string>(text);
}

bool operator==(const SQLValue &lhs, const SQLValue &rhs)
{
    return lhs.m_payload == rhs.m_payload;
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
