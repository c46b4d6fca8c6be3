#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The person-facing wording of a message the application sent the agent:
// a one-line summary shown in place of the role, and the body behind it.
struct TranscriptLine {
    std::string summary;
    std::string body;

    bool operator==(const TranscriptLine &) const = default;

    // The agent message envelope, its attributes exactly as written.
    struct Envelope {
        std::string from;
        std::string kind;
        std::string title;
        std::string body;

        bool operator==(const Envelope &) const = default;
    };

    // The envelope the whole text is (white space around it aside), or none.
    // The title and body come back unescaped, exactly as their sender wrote
    // them before escaping, so a body can hold the envelope's own tags.
    static std::optional<Envelope> envelope(std::string_view text);
    static TranscriptLine message(const Envelope &envelope);
    // The line for a role's opening brief or the shared foundation block.
    static std::optional<TranscriptLine> brief(std::string_view text);
    // The first meaningful line of a text, markers dropped, cut to its first
    // sentence and to at most 120 user-perceived characters.
    static std::string headline(std::string_view text);
};

} // namespace quorl
