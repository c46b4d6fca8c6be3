#pragma once

#include "core/date.h"
#include "record/party.h"
#include "record/sql_value.h"
#include "record/store_enum.h"
#include "record/store_record.h"

#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorl {

// One result row: the table it was read for (used only in error
// sentences) and every column by name. Getters refuse a value of the wrong
// kind with "<table>.<column> is not <description>.".
class Row {
public:
    using Values = std::map<std::string, SQLValue, std::less<>>;

    Row(std::string table, Values values);

    const std::string &table() const { return m_table; }
    const Values &values() const { return m_values; }

    // Throws "<table> has no column <column>." for a column the row lacks.
    const SQLValue &value(std::string_view column) const;

    QUuid uuid(std::string_view column) const;
    std::optional<QUuid> optionalUUID(std::string_view column) const;
    Date date(std::string_view column) const;
    std::optional<Date> optionalDate(std::string_view column) const;
    bool boolean(std::string_view column) const;
    std::string text(std::string_view column) const;
    std::optional<std::string> optionalText(std::string_view column) const;
    std::int64_t integer(std::string_view column) const;
    std::optional<std::int64_t> optionalInteger(std::string_view column) const;
    // A stored party text; an unknown text fails with the party's own
    // sentence.
    std::optional<Party> optionalParty(std::string_view column) const;

    template<StoreEnum E>
    std::optional<E> optionalEnum(std::string_view column) const
    {
        if (const auto index = optionalEnumIndex(column, storeEnumRawValues<E>()))
            return static_cast<E>(*index);
        return std::nullopt;
    }

    template<StoreEnum E>
    E requiredEnum(std::string_view column) const
    {
        if (const auto value = optionalEnum<E>(column))
            return *value;
        fail(column, "present");
    }

    // The record with its four common fields read from the row.
    template<typename R>
    R stamped(R record) const
    {
        static_assert(std::is_base_of_v<StoreRecord, R>);
        stamp(record);
        return record;
    }

    [[noreturn]] void fail(std::string_view column, std::string_view description) const;

private:
    std::optional<std::size_t> optionalEnumIndex(std::string_view column,
                                                 const std::vector<std::string_view> &rawValues) const;
    void stamp(StoreRecord &record) const;

    std::string m_table;
    Values m_values;
};

} // namespace quorl
