#include "core/scheduled/scheduled_message.h"

#include "core/json/decoding_error.h"
#include "core/json/state_json.h"

#include <array>

namespace quorl {
namespace {

constexpr std::array<ScheduledMessage::State, 4> allStates{
    ScheduledMessage::State::pending, ScheduledMessage::State::dispatching, ScheduledMessage::State::rejected,
    ScheduledMessage::State::unconfirmed};

ScheduledMessage::State stateFrom(const JSONValue &object, const std::string &path)
{
    const std::string memberPath = codingPathAppending(path, "state");
    const std::string text = requiredString(object, "state", path);
    for (ScheduledMessage::State state : allStates) {
        if (rawValue(state) == text)
            return state;
    }
    throw DecodingError(DecodingError::Kind::dataCorrupted, memberPath,
                        "Cannot initialize State from invalid String value " + text + ".");
}

} // namespace

ScheduledMessage ScheduledMessage::create(QUuid conversationID, std::string text, std::string permissionMode,
                                          Date scheduledTime, Date now)
{
    return ScheduledMessage{QUuid::createUuid(), conversationID, std::move(text), std::move(permissionMode),
                            scheduledTime, now, State::pending, std::nullopt};
}

std::string_view rawValue(ScheduledMessage::State state)
{
    switch (state) {
    case ScheduledMessage::State::pending:
        return "pending";
    case ScheduledMessage::State::dispatching:
        return "dispatching";
    case ScheduledMessage::State::rejected:
        return "rejected";
    case ScheduledMessage::State::unconfirmed:
        return "unconfirmed";
    }
    return {};
}

JSONValue encodeScheduledMessage(const ScheduledMessage &message)
{
    JSONValue object = JSONValue::makeObject({
        {"id", uppercaseUUID(message.id)},
        {"conversationID", uppercaseUUID(message.conversationID)},
        {"text", message.text},
        {"permissionMode", message.permissionMode},
        {"scheduledTime", referenceSeconds(message.scheduledTime)},
        {"created", referenceSeconds(message.created)},
        {"state", rawValue(message.state)},
    });
    if (message.error)
        object.set("error", *message.error);
    return object;
}

ScheduledMessage decodeScheduledMessage(const JSONValue &value, const std::string &codingPath)
{
    requireObject(value, codingPath);
    ScheduledMessage message;
    message.id = requiredUUID(value, "id", codingPath);
    message.conversationID = requiredUUID(value, "conversationID", codingPath);
    message.text = requiredString(value, "text", codingPath);
    message.permissionMode = requiredString(value, "permissionMode", codingPath);
    message.scheduledTime = requiredDate(value, "scheduledTime", codingPath);
    message.created = requiredDate(value, "created", codingPath);
    message.state = stateFrom(value, codingPath);
    message.error = optionalString(value, "error", codingPath);
    return message;
}

} // namespace quorl
