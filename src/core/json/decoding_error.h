#pragma once

#include "core/json/json_value.h"

#include <string>

namespace quorl {

// A document that is valid JSON but does not have the shape a typed value
// needs. Carries the key path where decoding stopped ("subject.kind")
// beside the description, so a person can find the bad member.
class DecodingError : public JSONError {
public:
    enum class Kind { typeMismatch, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, std::string codingPath, std::string description);

    Kind kind() const { return m_kind; }
    const std::string &codingPath() const { return m_codingPath; }
    const std::string &description() const { return m_description; }

private:
    Kind m_kind;
    std::string m_codingPath;
    std::string m_description;
};

// Joins a parent key path and a member key the way codingPath() shows them.
std::string codingPathAppending(const std::string &path, const std::string &key);

// The text of a JSON string, or a type-mismatch error naming `codingPath`
// (a null value is reported as missing).
std::string decodeString(const JSONValue &value, const std::string &codingPath);

} // namespace quorl
