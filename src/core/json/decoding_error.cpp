#include "core/json/decoding_error.h"

namespace quorl {
namespace {

std::string messageFor(const std::string &codingPath, const std::string &description)
{
    if (codingPath.empty())
        return description;
    return description + " (at " + codingPath + ")";
}

} // namespace

DecodingError::DecodingError(Kind kind, std::string codingPath, std::string description)
    : JSONError(messageFor(codingPath, description)),
      m_kind(kind),
      m_codingPath(std::move(codingPath)),
      m_description(std::move(description))
{
}

std::string codingPathAppending(const std::string &path, const std::string &key)
{
    return path.empty() ? key : path + "." + key;
}

std::string decodeString(const JSONValue &value, const std::string &codingPath)
{
    if (value.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, codingPath,
                            "Expected a string value but found nothing.");
    auto text = value.string();
    if (!text)
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPath,
                            "Expected a string value but found another kind of value.");
    return std::move(*text);
}

} // namespace quorl
