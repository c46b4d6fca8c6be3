#pragma once

#include "conversations/governance_library.h"
#include "core/conversation_role.h"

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

// The file element of one reading. Its path, reason and text are escaped as
// XML text, so a file that itself holds "</file>" or quotes cannot end the
// element early and the agent reads exactly what the file holds.
std::string fileElement(const ConversationOpening::Reading &reading);

// `&`, `<`, `>` and `"` as XML character references.
std::string xmlEscaped(std::string_view text);

} // namespace quorl
