#pragma once

#include "record/sql_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorl {

// The stored word lists. A word list is an enum class whose cases count
// from 0 in declaration order; its raw values (snake_case, exactly what the
// column holds) are registered once, in that order.
template<typename E>
const std::vector<std::string_view> &storeEnumRawValues();

// Declaring a word list also declares this marker beside it, so that a word
// list counts as one only where its declaration is in sight: without it the
// templates below would take any enum and leave the missing words to the
// linker.
std::false_type declaresStoreEnumWords(...);

#define QUORL_DECLARE_STORE_ENUM(Type) \
    std::true_type declaresStoreEnumWords(Type); \
    template<> \
    const std::vector<std::string_view> &storeEnumRawValues<Type>()

#define QUORL_DEFINE_STORE_ENUM(Type, ...) \
    template<> \
    const std::vector<std::string_view> &storeEnumRawValues<Type>() \
    { \
        static const std::vector<std::string_view> rawValues{__VA_ARGS__}; \
        return rawValues; \
    }

template<typename E>
concept StoreEnum = std::is_enum_v<E> && decltype(declaresStoreEnumWords(std::declval<E>()))::value;

template<StoreEnum E>
std::string_view rawValue(E value)
{
    return storeEnumRawValues<E>()[static_cast<std::size_t>(value)];
}

std::optional<std::size_t> rawValueIndex(const std::vector<std::string_view> &rawValues, std::string_view text);

// Exact match only: letter case and surrounding spaces count.
template<StoreEnum E>
std::optional<E> fromRawValue(std::string_view text)
{
    if (const auto index = rawValueIndex(storeEnumRawValues<E>(), text))
        return static_cast<E>(*index);
    return std::nullopt;
}

template<StoreEnum E>
std::vector<E> allCases()
{
    std::vector<E> cases;
    for (std::size_t index = 0; index < storeEnumRawValues<E>().size(); ++index)
        cases.push_back(static_cast<E>(index));
    return cases;
}

template<StoreEnum E>
SQLValue sql(E value)
{
    return SQLValue(std::string(rawValue(value)));
}

template<StoreEnum E>
SQLValue sql(std::optional<E> value)
{
    return value ? sql(*value) : SQLValue();
}

} // namespace quorl
