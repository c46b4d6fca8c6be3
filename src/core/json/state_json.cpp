#include "core/json/state_json.h"

#include "core/json/decoding_error.h"

#include <cctype>
#include <cmath>

namespace quorl {
namespace {

// 2001-01-01 00:00:00 UTC in Unix time.
constexpr std::chrono::seconds referenceDate{978307200};

using Microseconds = std::chrono::microseconds;

// A Date counts nanoseconds in 64 bits, about 292 years either side of
// 1970; a stored number beyond that cannot be a point in time here.
constexpr double latestReferenceSeconds = 8.0e9;

bool isStandardUUIDText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
        if (hyphen ? text[index] != '-' : !std::isxdigit(static_cast<unsigned char>(text[index])))
            return false;
    }
    return true;
}

[[noreturn]] void mismatch(const std::string &path, const char *expected)
{
    throw DecodingError(DecodingError::Kind::typeMismatch, path,
                        std::string("Expected ") + expected + " but found another kind of value.");
}

[[noreturn]] void missing(const std::string &path)
{
    throw DecodingError(DecodingError::Kind::valueNotFound, path, "No value found for a required key.");
}

QUuid uuidFrom(const JSONValue &value, const std::string &path)
{
    const std::string text = decodeString(value, path);
    auto id = parseUUID(text);
    if (!id)
        throw DecodingError(DecodingError::Kind::dataCorrupted, path, "Attempted to decode UUID from invalid UUID string.");
    return *id;
}

Date dateFrom(const JSONValue &value, const std::string &path)
{
    auto seconds = value.number();
    if (!seconds)
        mismatch(path, "a number of seconds");
    if (!std::isfinite(*seconds) || std::fabs(*seconds) > latestReferenceSeconds)
        throw DecodingError(DecodingError::Kind::dataCorrupted, path, "The date is out of range.");
    return dateFromReferenceSeconds(*seconds);
}

} // namespace

double referenceSeconds(Date date)
{
    const auto sinceReference = std::chrono::round<Microseconds>(date.time_since_epoch() - referenceDate);
    return static_cast<double>(sinceReference.count()) / 1e6;
}

Date dateFromReferenceSeconds(double seconds)
{
    const Microseconds sinceReference(std::llround(seconds * 1e6));
    return Date(std::chrono::duration_cast<Date::duration>(referenceDate + sinceReference));
}

std::string uppercaseUUID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::optional<QUuid> parseUUID(std::string_view text)
{
    if (!isStandardUUIDText(text))
        return std::nullopt;
    return QUuid::fromString(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
}

void requireObject(const JSONValue &value, const std::string &path)
{
    if (!value.isObject())
        mismatch(path, "an object");
}

const JSONValue &requiredMember(const JSONValue &object, const std::string &key, const std::string &path)
{
    if (object[key].isNull())
        missing(codingPathAppending(path, key));
    return object[key];
}

std::string requiredString(const JSONValue &object, const std::string &key, const std::string &path)
{
    const std::string memberPath = codingPathAppending(path, key);
    if (object[key].isNull())
        missing(memberPath);
    return decodeString(object[key], memberPath);
}

std::optional<std::string> optionalString(const JSONValue &object, const std::string &key, const std::string &path)
{
    if (object[key].isNull())
        return std::nullopt;
    return decodeString(object[key], codingPathAppending(path, key));
}

std::optional<bool> optionalBool(const JSONValue &object, const std::string &key, const std::string &path)
{
    const JSONValue &value = object[key];
    if (value.isNull())
        return std::nullopt;
    if (value.kind() != JSONValue::Kind::boolean)
        mismatch(codingPathAppending(path, key), "a flag");
    return value.boolean();
}

std::int64_t requiredInteger(const JSONValue &object, const std::string &key, const std::string &path)
{
    if (object[key].isNull())
        missing(codingPathAppending(path, key));
    return *optionalInteger(object, key, path);
}

std::optional<std::int64_t> optionalInteger(const JSONValue &object, const std::string &key, const std::string &path)
{
    const JSONValue &value = object[key];
    if (value.isNull())
        return std::nullopt;
    const auto integer = value.integer();
    if (!integer)
        mismatch(codingPathAppending(path, key), "a whole number");
    return integer;
}

QUuid requiredUUID(const JSONValue &object, const std::string &key, const std::string &path)
{
    const std::string memberPath = codingPathAppending(path, key);
    if (object[key].isNull())
        missing(memberPath);
    return uuidFrom(object[key], memberPath);
}

std::optional<QUuid> optionalUUID(const JSONValue &object, const std::string &key, const std::string &path)
{
    if (object[key].isNull())
        return std::nullopt;
    return uuidFrom(object[key], codingPathAppending(path, key));
}

Date requiredDate(const JSONValue &object, const std::string &key, const std::string &path)
{
    const std::string memberPath = codingPathAppending(path, key);
    if (object[key].isNull())
        missing(memberPath);
    return dateFrom(object[key], memberPath);
}

std::optional<Date> optionalDate(const JSONValue &object, const std::string &key, const std::string &path)
{
    if (object[key].isNull())
        return std::nullopt;
    return dateFrom(object[key], codingPathAppending(path, key));
}

} // namespace quorl
