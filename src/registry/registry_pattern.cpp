#include "registry/registry_pattern.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/text/sha256_digest.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace quorl {

namespace {

void appendCanonicalJSONString(std::string &out, std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char character : text) {
        switch (character) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(character) < 0x20) {
                out += "\\u00";
                out += hexDigits[(character >> 4) & 0x0F];
                out += hexDigits[character & 0x0F];
            } else {
                out += character;
            }
        }
    }
    out += '"';
}

// Ascending by code point after canonical composition, duplicates kept.
std::vector<std::string> sortedRegistryCategories(std::vector<std::string> categories)
{
    std::stable_sort(categories.begin(), categories.end(), [](const std::string &lhs, const std::string &rhs) {
        const QString left = QString::fromStdString(lhs).normalized(QString::NormalizationForm_C);
        const QString right = QString::fromStdString(rhs).normalized(QString::NormalizationForm_C);
        return left.toUcs4() < right.toUcs4();
    });
    return categories;
}

// The body the registry hashes: the file's own reader splits it, so a
// frontmatter the reader refuses is refused here with the same sentence.
std::string registryContentBody(const std::string &content)
{
    return GovernanceStore::parts(QByteArray::fromStdString(content)).body;
}

std::optional<std::string> optionalRegistryText(const JSONValue &object, const char *key, const std::string &path)
{
    const JSONValue &member = object[key];
    if (member.isNull())
        return std::nullopt;
    return decodeString(member, codingPathAppending(path, key));
}

} // namespace

std::string RegistryPattern::SharedMetadata::canonicalJSON() const
{
    std::string out = "{\"categories\":[";
    for (std::size_t index = 0; index < categories.size(); ++index) {
        if (index > 0)
            out += ',';
        appendCanonicalJSONString(out, categories[index]);
    }
    out += "],\"description\":";
    appendCanonicalJSONString(out, description);
    out += ",\"match\":";
    appendCanonicalJSONString(out, match);
    out += ",\"name\":";
    appendCanonicalJSONString(out, name);
    out += ",\"visibility\":";
    appendCanonicalJSONString(out, visibility);
    out += '}';
    return out;
}

std::string RegistryPattern::SharedMetadata::hash() const
{
    return RegistryPattern::hash(canonicalJSON());
}

std::string RegistryPattern::hash(std::string_view text)
{
    return trimmedSha256Hex(text);
}

std::string RegistryPattern::wholeFileHash(std::string_view text)
{
    return sha256Hex(text);
}

std::string RegistryPattern::metadataHash() const
{
    return SharedMetadata{name, description.value_or(std::string()), match.value_or(std::string()),
                          sortedRegistryCategories(categories.value_or(std::vector<std::string>())), visibility}
        .hash();
}

std::string RegistryPattern::metadataHash(const GovernanceItem &item)
{
    return SharedMetadata{item.name, item.summary, item.match, sortedRegistryCategories(item.categories),
                          item.visibility}
        .hash();
}

void RegistryPattern::validate(bool requireContent) const
{
    const bool complete = !id.empty() && !name.empty() && !authorId.empty() && version >= 1
                          && (visibility == "public" || visibility == "private") && (!requireContent || content);
    if (!complete)
        throw QuorlError("The registry returned an incomplete pattern.");
    if (!content || !contentHash)
        return;
    const std::string body = registryContentBody(*content);
    if (hash(body) != *contentHash && wholeFileHash(*content) != *contentHash)
        throw QuorlError("The downloaded pattern does not match its registry hash. Nothing was changed.");
}

RegistryPattern RegistryPattern::verified() const
{
    validate(true);
    RegistryPattern copy = *this;
    copy.contentHash = hash(registryContentBody(*content));
    return copy;
}

RegistryPattern RegistryPattern::decode(const JSONValue &value, const std::string &codingPath)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPath,
                            "Expected a registry pattern object but found another kind of value.");
    RegistryPattern pattern;
    pattern.id = decodeString(value["id"], codingPathAppending(codingPath, "id"));
    pattern.name = decodeString(value["name"], codingPathAppending(codingPath, "name"));
    pattern.description = optionalRegistryText(value, "description", codingPath);
    const JSONValue &version = value["version"];
    if (version.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, codingPathAppending(codingPath, "version"),
                            "Expected an integer value but found nothing.");
    const auto integer = version.integer();
    if (!integer)
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPathAppending(codingPath, "version"),
                            "Expected an integer value but found another kind of value.");
    pattern.version = *integer;
    pattern.match = optionalRegistryText(value, "match", codingPath);
    pattern.content = optionalRegistryText(value, "content", codingPath);
    pattern.contentHash = optionalRegistryText(value, "contentHash", codingPath);
    pattern.authorId = decodeString(value["authorId"], codingPathAppending(codingPath, "authorId"));
    pattern.authorName = decodeString(value["authorName"], codingPathAppending(codingPath, "authorName"));
    pattern.visibility = decodeString(value["visibility"], codingPathAppending(codingPath, "visibility"));
    const JSONValue &categories = value["categories"];
    if (!categories.isNull()) {
        const std::string path = codingPathAppending(codingPath, "categories");
        if (categories.kind() != JSONValue::Kind::array)
            throw DecodingError(DecodingError::Kind::typeMismatch, path,
                                "Expected an array but found another kind of value.");
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < categories.array().size(); ++index)
            texts.push_back(decodeString(categories.array()[index], path + "." + std::to_string(index)));
        pattern.categories = std::move(texts);
    }
    return pattern;
}

JSONValue RegistryPattern::encode() const
{
    JSONValue object = JSONValue::makeObject(
        {{"id", id}, {"name", name}, {"version", static_cast<std::int64_t>(version)}, {"authorId", authorId},
         {"authorName", authorName}, {"visibility", visibility}});
    if (description)
        object.set("description", *description);
    if (match)
        object.set("match", *match);
    if (content)
        object.set("content", *content);
    if (contentHash)
        object.set("contentHash", *contentHash);
    if (categories) {
        JSONValue::Array texts;
        for (const std::string &category : *categories)
            texts.emplace_back(category);
        object.set("categories", JSONValue(std::move(texts)));
    }
    return object;
}

} // namespace quorl
