#pragma once

#include "core/conversations/conversation_role.h"
#include "governance/governance_library.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// The opening prompt of a role conversation: its parts, laid out as tagged
// sections in a fixed order that the openers rely on.
struct ConversationOpening {
    // A pattern or principle file the agent reads before any work.
    struct Reading {
        GovernanceKind kind;
        // Relative to the project root when the file lies inside it.
        std::string path;
        std::string text;
        // The listing's reason, only for a file it could not read.
        std::optional<std::string> unreadable;

        bool operator==(const Reading &) const = default;
    };

    struct Section {
        std::string heading;
        std::string tag;
        // Empty, or beginning with a space.
        std::string attributes;
        std::string body;

        bool operator==(const Section &) const = default;
    };

    ConversationRole role;
    std::optional<std::string> skill;
    std::optional<std::string> project;
    std::string record;
    std::optional<std::string> plan;
    std::optional<std::string> prototypes;
    std::vector<Reading> preReading;

    bool operator==(const ConversationOpening &) const = default;

    // The roles whose opener adds the README excerpt when its caller gave
    // no project part.
    static const std::set<ConversationRole> &readsProject();

    std::vector<Section> sections() const;
    std::string text() const;
};

// The file element of one reading. Its path is an escaped attribute value;
// its reason and text are tag bodies, so a file that itself holds "</file>"
// cannot end the element early.
std::string fileElement(const ConversationOpening::Reading &reading);

// `&`, `<`, `>` and `"` as XML character references, for attribute values.
std::string xmlEscaped(std::string_view text);

// The text as the body of one of the opening's tags: verbatim, but for a
// "<" that would open or close a tag of the envelope ("<plan>", "</file "),
// which becomes "&lt;". Code reads as written ("&&" and "Vec<Plan>" stay),
// and no body can end its section or forge another.
std::string tagBody(std::string_view text);

} // namespace quorl
