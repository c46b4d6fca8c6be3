#include "record/row.h"

#include "core/quorl_error.h"

#include <cstdint>
#include <cstring>

namespace quorl {
namespace {

constexpr std::size_t noColumn = std::size_t(-1);

template<typename Word>
std::uint64_t load(const char *bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

RowColumns::NameKey RowColumns::keyOf(std::string_view name)
{
    const char *bytes = name.data();
    const std::size_t size = name.size();
    if (size >= 8)
        return {load<std::uint64_t>(bytes), load<std::uint64_t>(bytes + size - 8), size};
    if (size >= 4)
        return {load<std::uint32_t>(bytes), load<std::uint32_t>(bytes + size - 4), size};
    if (size > 0)
        return {std::uint64_t(std::uint8_t(bytes[0])) | std::uint64_t(std::uint8_t(bytes[size / 2])) << 8
                    | std::uint64_t(std::uint8_t(bytes[size - 1])) << 16,
                0, size};
    return {};
}

// Both words and the length, spread by Fibonacci multiplies.
std::uint64_t RowColumns::hashOf(const NameKey &key)
{
    return ((key.head * 0x9E3779B97F4A7C15ull) ^ key.tail ^ key.size) * 0x9E3779B97F4A7C15ull;
}

RowColumns::RowColumns(std::string table, std::vector<std::string> names)
    : m_table(std::move(table)), m_names(std::move(names))
{
    std::size_t size = 4;
    m_shift = 62;
    while (size < 2 * m_names.size()) {
        size *= 2;
        --m_shift;
    }
    m_slots.assign(size, {NameKey(), noColumn});
    const std::size_t mask = size - 1;
    for (std::size_t index = 0; index < m_names.size(); ++index) {
        const std::string_view name = m_names[index];
        const NameKey key = keyOf(name);
        std::size_t slot = std::size_t(hashOf(key) >> m_shift);
        // Of equal names the later column takes the slot.
        while (m_slots[slot].column != noColumn && !holds(m_slots[slot], key, name))
            slot = (slot + 1) & mask;
        m_slots[slot] = {key, index};
    }
}

bool RowColumns::holds(const Slot &slot, const NameKey &key, std::string_view name) const
{
    return slot.key == key && (key.size <= 16 || m_names[slot.column] == name);
}

std::optional<std::size_t> RowColumns::find(std::string_view name) const
{
    const NameKey key = keyOf(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(hashOf(key) >> m_shift); m_slots[slot].column != noColumn;
         slot = (slot + 1) & mask) {
        if (holds(m_slots[slot], key, name))
            return m_slots[slot].column;
    }
    return std::nullopt;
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
    return m_cells[columnIndex(column)];
}

std::size_t Row::columnIndex(std::string_view name) const
{
    if (const auto index = m_columns->find(name))
        return *index;
    throw QuorlError(table() + " has no column " + std::string(name) + ".");
}

void Row::fail(std::string_view column, std::string_view description) const
{
    throw QuorlError(table() + "." + std::string(column) + " is not " + std::string(description) + ".");
}

void Row::fail(std::size_t column, std::string_view description) const
{
    fail(std::string_view(m_columns->names()[column]), description);
}

std::optional<std::string_view> Row::optionalTextCell(std::size_t column) const
{
    const SQLValue &stored = m_cells[column];
    if (stored.isNull())
        return std::nullopt;
    if (!stored.text())
        fail(column, "text");
    return *stored.text();
}

std::optional<std::int64_t> Row::optionalIntegerCell(std::size_t column) const
{
    const SQLValue &stored = m_cells[column];
    if (stored.isNull())
        return std::nullopt;
    if (!stored.integer())
        fail(column, "an integer");
    return *stored.integer();
}

std::optional<Party> Row::optionalParty(std::string_view column) const
{
    if (const auto text = optionalTextCell(columnIndex(column)))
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
