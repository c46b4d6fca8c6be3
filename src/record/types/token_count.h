#pragma once

#include "core/json/json_value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

// The tokens agents used during one stretch. Sums saturate at the limits
// of a signed 64-bit integer instead of overflowing, which C++ leaves
// undefined; real counts stay far below them.
struct TokenCount {
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheRead = 0;
    std::int64_t cacheWrite = 0;

    std::int64_t total() const;
    bool isZero() const;
    // No count is negative.
    bool isValid() const;

    TokenCount operator+(const TokenCount &other) const;
    TokenCount &operator+=(const TokenCount &other);
    bool operator==(const TokenCount &) const = default;

    JSONValue encode() const;
    // All four members must be integers; others are ignored. Throws
    // DecodingError naming the member otherwise.
    static TokenCount decode(const JSONValue &value, const std::string &codingPath = {});
};

// The sum of two counts, held at the nearest limit when it would overflow.
std::int64_t saturatingAdd(std::int64_t lhs, std::int64_t rhs);

} // namespace quorl

template<>
struct std::hash<quorl::TokenCount> {
    std::size_t operator()(const quorl::TokenCount &count) const noexcept;
};
