#pragma once

#include "governance/governance_item.h"

#include <filesystem>
#include <string>

namespace quorl {

// A path taken apart and put together again without "." and ".." parts or a
// trailing "/", made absolute; links are kept as written, so a project and
// the documents inside it compare as text however either was reached.
std::string governanceStandardizedPath(const std::filesystem::path &path);

// The path that ties a library file to its authoring conversation: relative
// to the project folder with "/" separators, or absolute for a file outside
// it, as UTF-8 text (bytes that are no UTF-8 replaced by U+FFFD).
std::string governanceDocumentPath(const std::filesystem::path &file, const std::filesystem::path &project);
std::string governanceDocumentPath(const GovernanceItem &item, const std::filesystem::path &project);

// What the agent of a document's authoring conversation is told. Each text
// is its lines joined by single line feeds, with none after the last.
struct GovernanceAuthoring {
    // Sent as the turn's instructions with every turn. The path alone picks
    // the kind: a pattern only under ".quorl/patterns/".
    static std::string standing(const std::string &document);
    // The opening turn of a document that holds only its name.
    static std::string create(const GovernanceItem &item, const std::filesystem::path &project,
                              const std::string &brief);
    // Asks the agent to work out the file's match criteria.
    static std::string criteria(const GovernanceItem &item, const std::filesystem::path &project);
};

} // namespace quorl
