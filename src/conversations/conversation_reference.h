#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// A pattern, principle or story that a message draft can point an agent at.
struct ConversationReference {
    enum class Kind { pattern, story, principle };

    Kind kind = Kind::pattern;
    std::string name;
    // A file's path inside the project with "/" separators, or a story's
    // lower-case record id.
    std::string path;
    // A file's path inside its scanned folder without the extension, or a
    // story's title slug; samples made elsewhere may have none.
    std::optional<std::string> referenceID;

    const std::string &id() const { return path; }
    // "@patterns/…", "@story/…" or "@principle/…".
    std::string label() const;
    // The text put into the draft: a story's title and id, else "@" and the
    // path, or a markdown link when the path holds white space.
    std::string insertion() const;

    bool operator==(const ConversationReference &) const = default;
};

std::string_view rawValue(ConversationReference::Kind kind);
std::optional<ConversationReference::Kind> referenceKindFromRawValue(std::string_view text);

} // namespace quorl
