#pragma once

#include "core/conversations/conversation_role.h"

#include <QUuid>

#include <string>
#include <string_view>

namespace quorl {

// What an envelope says it is; its raw value is the kind attribute.
enum class AgentMessageKind {
    question,
    passed,
    answer,
    message,
    review,
    dropped,
    unreadable,
    gate,
    merged,
    greenLight,
    sentBack,
    verdict,
    updatePlan,
    digDeeper,
    signedOff,
    stopped,
    release,
    stalled,
};

std::string_view rawValue(AgentMessageKind kind);

// The one envelope in which the application speaks into an agent
// conversation, for itself, for the person or for another agent. The
// transcript recognises it and shows a short line instead of the markup.
struct AgentMessage {
    // "quorl", "person", "coordinator", or the speaking conversation's id.
    std::string from;
    AgentMessageKind kind;
    // The name the transcript shows for the sender.
    std::string title;
    std::string body;

    // The application speaks: from "quorl", titled "Quorl".
    static AgentMessage quorl(AgentMessageKind kind, std::string body);
    // A decision the person took: from "person", titled "You" (a green
    // light is titled "Quorl").
    static AgentMessage person(AgentMessageKind kind, std::string body);
    // Another agent conversation speaks, titled with its role word.
    static AgentMessage conversation(const QUuid &from, ConversationRole role, AgentMessageKind kind,
                                     std::string body);
    // The pattern checker's review of a story.
    static AgentMessage review(const QUuid &checker, std::string body);
    // The coordinator's drop of a story.
    static AgentMessage dropped(std::string body);

    // The exact text sent. A double quote in the title becomes an
    // apostrophe; in title and body the envelope's own tag is escaped (the
    // transcript's parser undoes it), so no text can close the envelope or
    // forge another. Bytes that are no UTF-8 become U+FFFD; everything else
    // stays as written.
    std::string text() const;

    bool operator==(const AgentMessage &) const = default;
};

} // namespace quorl
