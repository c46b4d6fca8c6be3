#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A message the person wrote to be sent into a conversation later.
struct ScheduledMessage {
    enum class State {
        pending,
        // Handed out for sending; the outcome is not recorded yet.
        dispatching,
        // Certainly not sent; `error` says why.
        rejected,
        // Whether it was sent cannot be told; `error` says why.
        unconfirmed,
    };

    QUuid id;
    QUuid conversationID;
    std::string text;
    // Carried through to the sender unchanged.
    std::string permissionMode;
    Date scheduledTime;
    Date created;
    State state = State::pending;
    std::optional<std::string> error;

    // A pending message with a new random id, created `now`. Checks nothing.
    static ScheduledMessage create(QUuid conversationID, std::string text, std::string permissionMode,
                                   Date scheduledTime, Date now);

    friend bool operator==(const ScheduledMessage &, const ScheduledMessage &) = default;
};

std::string_view rawValue(ScheduledMessage::State state);

JSONValue encodeScheduledMessage(const ScheduledMessage &message);
// Throws DecodingError for a missing or mistyped member, a UUID that does
// not parse or a state outside the four.
ScheduledMessage decodeScheduledMessage(const JSONValue &value, const std::string &codingPath = {});

} // namespace quorl
