#include "record/row.h"

#include "core/quorl_error.h"
#include "record/timestamp.h"
#include "record/uuid_text.h"

#include <algorithm>

namespace quorl {
namespace {

bool byName(const std::pair<std::string_view, std::size_t> &entry, std::string_view name)
{
    return entry.first < name;
}

} // namespace

RowColumns::RowColumns(std::string table, std::vector<std::string> names)
    : m_table(std::move(table)), m_names(std::move(names))
{
    m_byName.reserve(m_names.size());
    for (std::size_t index = 0; index < m_names.size(); ++index)
        m_byName.emplace_back(m_names[index], index);
    // Stable, so that of equal names the last column stays last and is kept.
    std::stable_sort(m_byName.begin(), m_byName.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    const auto kept = std::unique(m_byName.rbegin(), m_byName.rend(),
                                  [](const auto &left, const auto &right) { return left.first == right.first; });
    m_byName.erase(m_byName.begin(), kept.base());
}

std::optional<std::size_t> RowColumns::find(std::string_view name) const
{
    const auto found = std::lower_bound(m_byName.begin(), m_byName.end(), name, byName);
    if (found == m_byName.end() || found->first != name)
        return std::nullopt;
    return found->second;
}

Row::Row(std::shared_ptr<const RowColumns> columns, std::vector<SQLValue> cells)
    : m_columns(std::move(columns)), m_cells(std::move(cells))
{
}

Row::Row(std::string table, const Values &values)
{
    std::vector<std::string> names;
    names.reserve(values.size());
    m_cells.reserve(values.size());
    for (const auto &[name, value] : values) {
        names.push_back(name);
        m_cells.push_back(value);
    }
    m_columns = std::make_shared<const RowColumns>(std::move(table), std::move(names));
}

Row::Values Row::values() const
{
    Values named;
    const std::vector<std::string> &names = m_columns->names();
    for (std::size_t index = 0; index < names.size(); ++index)
        named.insert_or_assign(names[index], m_cells[index]);
    return named;
}

const SQLValue &Row::value(std::string_view column) const
{
    if (const auto index = m_columns->find(column))
        return m_cells[*index];
    throw QuorlError(table() + " has no column " + std::string(column) + ".");
}

void Row::fail(std::string_view column, std::string_view description) const
{
    throw QuorlError(table() + "." + std::string(column) + " is not " + std::string(description) + ".");
}

const std::string *Row::optionalTextCell(std::string_view column) const
{
    const SQLValue &stored = value(column);
    if (stored.isNull())
        return nullptr;
    if (!stored.text())
        fail(column, "text");
    return stored.text();
}

std::optional<std::string> Row::optionalText(std::string_view column) const
{
    if (const std::string *text = optionalTextCell(column))
        return *text;
    return std::nullopt;
}

std::string Row::text(std::string_view column) const
{
    if (const std::string *text = optionalTextCell(column))
        return *text;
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
    const std::string *text = optionalTextCell(column);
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
    const std::string *text = optionalTextCell(column);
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
    const std::string *text = optionalTextCell(column);
    if (!text)
        return std::nullopt;
    if (const auto index = rawValueIndex(rawValues, *text))
        return index;
    std::string list;
    for (const std::string_view raw : rawValues) {
        if (!list.empty())
            list += ", ";
        list += raw;
    }
    fail(column, "one of " + list + " but '" + *text + "'");
}

std::optional<Party> Row::optionalParty(std::string_view column) const
{
    if (const std::string *text = optionalTextCell(column))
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
