#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What the registry compares of a local pattern file: the fields of the
// loaded governance item that the hashes and the sync state read.
struct RegistryLocalPattern {
    std::optional<std::string> registryID;
    std::optional<std::string> lastSyncedHash;
    std::optional<std::string> lastSyncedMetadataHash;
    // The markdown body without its frontmatter.
    std::string content;
    long long version = 0;
    std::string name;
    // The frontmatter description.
    std::string summary;
    std::string match;
    std::vector<std::string> categories;
    std::string visibility;
};

} // namespace quorl
