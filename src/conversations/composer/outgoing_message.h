#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorl {

struct OutgoingMessage;

// What the person wrote in a message whose delivery failed or was never
// confirmed: the only text a draft is ever given back. Only such a message
// makes one, so Quorl's own words cannot be handed to the draft.
class PersonDraftText {
public:
    const std::string &messageID() const { return m_messageID; }
    const std::string &text() const { return m_text; }

private:
    friend struct OutgoingMessage;
    PersonDraftText(std::string messageID, std::string text)
        : m_messageID(std::move(messageID)), m_text(std::move(text))
    {
    }

    std::string m_messageID;
    std::string m_text;
};

// A message handed to an agent, tracked until its delivery settles.
struct OutgoingMessage {
    enum class State { sending, accepted, consumed, completed, cancelled, rejected, unknown };

    std::string id;
    std::string text;
    State state = State::sending;
    // Who sent it when Quorl did (its own words: a role's opening, a
    // resume, a compaction); none for the person's own message.
    std::optional<std::string> sender;

    // The sender of text the program writes for the agent.
    static constexpr const char *programSender = "Quorl";
    bool fromQuorl() const { return sender.has_value(); }

    // The sender (or "You") with the delivery word of the state.
    std::string label() const;
    // A message of the person's whose delivery failed or was never confirmed
    // can be put back into the composer.
    bool recoverable() const;
    // Its text for the draft, when it is recoverable.
    std::optional<PersonDraftText> restorable() const;

    bool operator==(const OutgoingMessage &) const = default;
};

std::string_view rawValue(OutgoingMessage::State state);
std::optional<OutgoingMessage::State> outgoingStateFromRawValue(std::string_view text);

} // namespace quorl
