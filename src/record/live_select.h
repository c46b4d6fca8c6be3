#pragma once

#include "record/sql_value.h"
#include "record/store_session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The one statement form of the store's record queries: live rows of one
// table that meet a condition, in a fixed order, optionally capped.
std::string liveStatement(std::string_view table, std::string_view condition, std::string_view order,
                          std::optional<std::int64_t> limit = std::nullopt);

template <typename T>
std::vector<T> selectLive(StoreSession &session, std::string_view condition, std::string_view order,
                          std::vector<SQLValue> values = {}, std::optional<std::int64_t> limit = std::nullopt)
{
    return session.select<T>(liveStatement(T::schema.table, condition, order, limit), std::move(values));
}

template <typename T>
std::optional<T> firstLive(StoreSession &session, std::string_view condition, std::string_view order,
                           std::vector<SQLValue> values = {})
{
    auto rows = selectLive<T>(session, condition, order, std::move(values));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace quorl
