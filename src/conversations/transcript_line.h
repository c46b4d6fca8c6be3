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
    static std::optional<Envelope> envelope(std::string_view text);
    static TranscriptLine message(const Envelope &envelope);
};

} // namespace quorl
