#include "record/types/token_count.h"

#include "core/json/decoding_error.h"
#include "record/hash_combine.h"

#include <algorithm>
#include <limits>

namespace quorl {
namespace {

std::int64_t decodeCount(const JSONValue &object, const std::string &key, const std::string &codingPath)
{
    const JSONValue &member = object[key];
    const std::string path = codingPathAppending(codingPath, key);
    if (member.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, path, "Expected an integer value but found nothing.");
    const auto count = member.integer();
    if (!count)
        throw DecodingError(DecodingError::Kind::typeMismatch, path,
                            "Expected an integer value but found another kind of value.");
    return *count;
}

} // namespace

std::int64_t saturatingAdd(std::int64_t lhs, std::int64_t rhs)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(lhs, rhs, &sum))
        return sum;
    return rhs > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t TokenCount::total() const
{
    return saturatingAdd(saturatingAdd(saturatingAdd(input, output), cacheRead), cacheWrite);
}

bool TokenCount::isZero() const
{
    return input == 0 && output == 0 && cacheRead == 0 && cacheWrite == 0;
}

bool TokenCount::isValid() const
{
    return input >= 0 && output >= 0 && cacheRead >= 0 && cacheWrite >= 0;
}

TokenCount TokenCount::operator+(const TokenCount &other) const
{
    TokenCount sum = *this;
    sum += other;
    return sum;
}

TokenCount &TokenCount::operator+=(const TokenCount &other)
{
    input = saturatingAdd(input, other.input);
    output = saturatingAdd(output, other.output);
    cacheRead = saturatingAdd(cacheRead, other.cacheRead);
    cacheWrite = saturatingAdd(cacheWrite, other.cacheWrite);
    return *this;
}

JSONValue TokenCount::encode() const
{
    return JSONValue::makeObject({
        {"input", JSONValue(input)},
        {"output", JSONValue(output)},
        {"cacheRead", JSONValue(cacheRead)},
        {"cacheWrite", JSONValue(cacheWrite)},
    });
}

TokenCount TokenCount::decode(const JSONValue &value, const std::string &codingPath)
{
    if (value.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, codingPath,
                            "Expected an object value but found nothing.");
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPath,
                            "Expected an object value but found another kind of value.");
    TokenCount count;
    count.input = decodeCount(value, "input", codingPath);
    count.output = decodeCount(value, "output", codingPath);
    count.cacheRead = decodeCount(value, "cacheRead", codingPath);
    count.cacheWrite = decodeCount(value, "cacheWrite", codingPath);
    return count;
}

} // namespace quorl

std::size_t std::hash<quorl::TokenCount>::operator()(const quorl::TokenCount &count) const noexcept
{
    std::size_t seed = std::hash<std::int64_t>()(count.input);
    quorl::hashCombine(seed, std::hash<std::int64_t>()(count.output));
    quorl::hashCombine(seed, std::hash<std::int64_t>()(count.cacheRead));
    quorl::hashCombine(seed, std::hash<std::int64_t>()(count.cacheWrite));
    return seed;
}
