#include "conversations/composer/outgoing_message.h"

#include <array>
#include <utility>

namespace quorl {
namespace {

constexpr std::array<std::pair<OutgoingMessage::State, std::string_view>, 7> stateNames{{
    {OutgoingMessage::State::sending, "sending"},
    {OutgoingMessage::State::accepted, "accepted"},
    {OutgoingMessage::State::consumed, "consumed"},
    {OutgoingMessage::State::completed, "completed"},
    {OutgoingMessage::State::cancelled, "cancelled"},
    {OutgoingMessage::State::rejected, "rejected"},
    {OutgoingMessage::State::unknown, "unknown"},
}};

std::string_view deliveryWord(OutgoingMessage::State state)
{
    switch (state) {
    case OutgoingMessage::State::sending:
        return " \u00B7 Sending";
    case OutgoingMessage::State::accepted:
        return " \u00B7 Awaiting agent";
    case OutgoingMessage::State::cancelled:
        return " \u00B7 Cancelled";
    case OutgoingMessage::State::rejected:
        return " \u00B7 Not sent";
    case OutgoingMessage::State::unknown:
        return " \u00B7 Delivery unconfirmed";
    case OutgoingMessage::State::consumed:
    case OutgoingMessage::State::completed:
        break;
    }
    return {};
}

} // namespace

std::string OutgoingMessage::label() const
{
    return sender.value_or("You") + std::string(deliveryWord(state));
}

bool OutgoingMessage::recoverable() const
{
    return (state == State::rejected || state == State::unknown) && !fromQuorl();
}

std::optional<PersonDraftText> OutgoingMessage::restorable() const
{
    if (!recoverable())
        return std::nullopt;
    return PersonDraftText(id, text);
}

std::string_view rawValue(OutgoingMessage::State state)
{
    for (const auto &[candidate, name] : stateNames)
        if (candidate == state)
            return name;
    return {};
}

std::optional<OutgoingMessage::State> outgoingStateFromRawValue(std::string_view text)
{
    for (const auto &[state, name] : stateNames)
        if (name == text)
            return state;
    return std::nullopt;
}

} // namespace quorl
