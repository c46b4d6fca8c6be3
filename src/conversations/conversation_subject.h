#pragma once

#include <QUuid>

#include <optional>

namespace quorl {

struct Conversation;

// The record a conversation serves: a story, a backlog item or an epic.
struct ConversationSubject {
    enum class Kind { story, item, epic };

    Kind kind;
    QUuid id;

    bool operator==(const ConversationSubject &) const = default;

    // None when the saved conversation serves no record. The id is tested
    // before the kind, so a subject wrong in both reports its id. Throws
    // QuorlError.
    static std::optional<ConversationSubject> of(const Conversation &conversation);
};

} // namespace quorl
