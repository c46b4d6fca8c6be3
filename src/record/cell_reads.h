#pragma once

#include "core/time/date.h"
#include "record/store_enum.h"
#include "record/timestamp.h"
#include "record/uuid_text.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// "one of <raw values> but '<text>'", the description a stored text that is
// none of an enumeration's values fails with.
std::string notOneOfDescription(const std::vector<std::string_view> &rawValues, std::string_view text);

// The typed reads of a row's cells by their places, over the two ways a row
// holds them: values copied out of a statement (`Row`) and the statement's
// own cells (`RowCells`). `Cells` gives the stored text or integer of a
// cell, none for a null value, and refuses a value of another kind with
// `fail(column, description)`, whose sentence names the column.
template<typename Cells>
class CellReads {
public:
    std::optional<std::string> optionalTextAt(std::size_t column) const
    {
        if (const auto text = cells().optionalTextCell(column))
            return std::string(*text);
        return std::nullopt;
    }

    std::string textAt(std::size_t column) const
    {
        if (const auto text = cells().optionalTextCell(column))
            return std::string(*text);
        cells().fail(column, "present");
    }

    std::optional<std::int64_t> optionalIntegerAt(std::size_t column) const
    {
        return cells().optionalIntegerCell(column);
    }

    std::int64_t integerAt(std::size_t column) const
    {
        if (const auto number = cells().optionalIntegerCell(column))
            return *number;
        cells().fail(column, "present");
    }

    bool booleanAt(std::size_t column) const
    {
        const std::int64_t number = integerAt(column);
        if (number != 0 && number != 1)
            cells().fail(column, "a boolean");
        return number == 1;
    }

    std::optional<QUuid> optionalUUIDAt(std::size_t column) const
    {
        const auto text = cells().optionalTextCell(column);
        if (!text)
            return std::nullopt;
        if (const auto id = uuidFromText(*text))
            return id;
        cells().fail(column, "a UUID");
    }

    QUuid uuidAt(std::size_t column) const
    {
        if (const auto id = optionalUUIDAt(column))
            return *id;
        cells().fail(column, "present");
    }

    std::optional<Date> optionalDateAt(std::size_t column) const
    {
        const auto text = cells().optionalTextCell(column);
        if (!text)
            return std::nullopt;
        return Timestamp::parse(*text);
    }

    Date dateAt(std::size_t column) const
    {
        if (const auto date = optionalDateAt(column))
            return *date;
        cells().fail(column, "present");
    }

    template<StoreEnum E>
    std::optional<E> optionalEnumAt(std::size_t column) const
    {
        const std::vector<std::string_view> &rawValues = storeEnumRawValues<E>();
        const auto text = cells().optionalTextCell(column);
        if (!text)
            return std::nullopt;
        if (const auto index = rawValueIndex(rawValues, *text))
            return static_cast<E>(*index);
        cells().fail(column, notOneOfDescription(rawValues, *text));
    }

    template<StoreEnum E>
    E requiredEnumAt(std::size_t column) const
    {
        if (const auto value = optionalEnumAt<E>(column))
            return *value;
        cells().fail(column, "present");
    }

private:
    const Cells &cells() const { return static_cast<const Cells &>(*this); }
};

} // namespace quorl
