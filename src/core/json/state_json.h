#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The JSON forms of the application's own state files: points in time are
// seconds since 2001-01-01 00:00:00 UTC with a fraction, kept to the
// microsecond; UUIDs are written with upper-case digits and read in either
// case.

double referenceSeconds(Date date);
Date dateFromReferenceSeconds(double seconds);

std::string uppercaseUUID(const QUuid &id);
// The standard 36-character form only (no braces), digits in either case.
std::optional<QUuid> parseUUID(std::string_view text);

// Readers of one member of an object. A member of the wrong JSON type
// fails; a required member that is missing or null fails as not found; an
// optional one that is missing or null gives no value. Failures are
// DecodingError with the member's key path below `path`.
void requireObject(const JSONValue &value, const std::string &path);
// The member itself, of any JSON type.
const JSONValue &requiredMember(const JSONValue &object, const std::string &key, const std::string &path);
std::string requiredString(const JSONValue &object, const std::string &key, const std::string &path);
std::optional<std::string> optionalString(const JSONValue &object, const std::string &key, const std::string &path);
std::optional<bool> optionalBool(const JSONValue &object, const std::string &key, const std::string &path);
// Whole numbers in the signed 64-bit range; a fraction is a type mismatch.
std::int64_t requiredInteger(const JSONValue &object, const std::string &key, const std::string &path);
std::optional<std::int64_t> optionalInteger(const JSONValue &object, const std::string &key, const std::string &path);
QUuid requiredUUID(const JSONValue &object, const std::string &key, const std::string &path);
std::optional<QUuid> optionalUUID(const JSONValue &object, const std::string &key, const std::string &path);
Date requiredDate(const JSONValue &object, const std::string &key, const std::string &path);
std::optional<Date> optionalDate(const JSONValue &object, const std::string &key, const std::string &path);

} // namespace quorl
