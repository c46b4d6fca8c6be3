#include "record/row.h"

#include "core/quorl_error.h"
#include "record/timestamp.h"
#include "record/uuid_text.h"

namespace quorl {
Row::Row(std::string table, Values values) : m_table(std::move(table)), m_values(std::move(values)) {}

const SQLValue &Row::value(std::string_view column) const
{
    const auto found = m_values.find(column);
    if (found == m_values.end())
        throw QuorlError(m_table + " has no column " + std::string(column) + ".");
    return found->second;
}

void Row::fail(std::string_view column, std::string_view description) const
{
    throw QuorlError(m_table + "." + std::string(column) + " is not " + std::string(description) + ".");
}

std::optional<std::string> Row::optionalText(std::string_view column) const
{
    const SQLValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (!stored.text())
        fail(column, "text");
    return *stored.text();
}

std::string Row::text(std::string_view column) const
{
    if (auto text = optionalText(column))
        return std::move(*text);
    fail(column, "present");
}

std::optional<std::int64_t> Row::optionalInteger(std::string_view column) const
{
    const SQLValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (!stored.integer())
        fail(column, "an integer");
    return *stored.integer();
}

std::int64_t Row::integer(std::string_view column) const
{
    if (const auto number = optionalInteger(column))
        return *number;
    fail(column, "present");
}

bool Row::boolean(std::string_view column) const
{
    const std::int64_t number = integer(column);
    if (number != 0 && number != 1)
        fail(column, "a boolean");
    return number == 1;
}

std::optional<QUuid> Row::optionalUUID(std::string_view column) const
{
    const auto text = optionalText(column);
    if (!text)
        return std::nullopt;
    if (const auto id = uuidFromText(*text))
        return id;
    fail(column, "a UUID");
}

QUuid Row::uuid(std::string_view column) const
{
    if (const auto id = optionalUUID(column))
        return *id;
    fail(column, "present");
}

std::optional<Date> Row::optionalDate(std::string_view column) const
{
    const auto text = optionalText(column);
    if (!text)
        return std::nullopt;
    return Timestamp::parse(*text);
}

Date Row::date(std::string_view column) const
{
    if (const auto date = optionalDate(column))
        return *date;
    fail(column, "present");
}

std::optional<std::size_t> Row::optionalEnumIndex(std::string_view column,
                                                  const std::vector<std::string_view> &rawValues) const
{
    const SQLValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (!stored.text())
        fail(column, "text");
    if (const auto index = rawValueIndex(rawValues, *stored.text()))
        return index;
    std::string list;
    for (const std::string_view raw : rawValues) {
        if (!list.empty())
            list += ", ";
        list += raw;
    }
    fail(column, "one of " + list + " but '" + *stored.text() + "'");
}

std::optional<Party> Row::optionalParty(std::string_view column) const
{
    if (const auto text = optionalText(column))
        return Party(*text);
    return std::nullopt;
}

void Row::stamp(StoreRecord &record) const
{
    record.id = uuid("id");
    record.createdAt = date("created_at");
    record.updatedAt = date("updated_at");
    record.deletedAt = optionalDate("deleted_at");
}

} // namespace quorl
