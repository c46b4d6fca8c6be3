#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class JSONValue;
struct GovernanceItem;

// The registry's record of one pattern, as its web API answers it.
struct RegistryPattern {
    // The metadata a local file and its registry copy must share; its hash
    // is part of the contract with the registry, so it is written by a
    // canonical writer of its own.
    struct SharedMetadata {
        std::string name;
        std::string description;
        std::string match;
        std::vector<std::string> categories;
        std::string visibility;

        // Keys sorted, compact, every solidus escaped, non-ASCII as raw UTF-8.
        std::string canonicalJSON() const;
        std::string hash() const;

        friend bool operator==(const SharedMetadata &, const SharedMetadata &) = default;
    };

    std::string id;
    std::string name;
    std::optional<std::string> description;
    long long version = 0;
    std::optional<std::string> match;
    std::optional<std::string> content;
    std::optional<std::string> contentHash;
    std::string authorId;
    std::string authorName;
    std::string visibility;
    std::optional<std::vector<std::string>> categories;

    // The body hash: the text trimmed of the white space at both ends that
    // the registry trims, then SHA-256 as lower-case hex.
    static std::string hash(std::string_view text);
    // SHA-256 of the whole text, untrimmed.
    static std::string wholeFileHash(std::string_view text);

    std::string metadataHash() const;
    static std::string metadataHash(const GovernanceItem &item);

    // Throws QuorlError when the record is incomplete or its content does
    // not match its hash; a content that cannot be split fails with the
    // splitter's own sentence.
    void validate(bool requireContent) const;
    // A checked copy whose content hash is always the body hash.
    RegistryPattern verified() const;

    // Reads the API's JSON form; a missing required key or a wrong type
    // throws DecodingError.
    static RegistryPattern decode(const JSONValue &value, const std::string &codingPath = {});
    JSONValue encode() const;

    friend bool operator==(const RegistryPattern &, const RegistryPattern &) = default;
};

} // namespace quorl
