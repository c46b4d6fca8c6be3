#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// A message handed to an agent, tracked until its delivery settles.
struct OutgoingMessage {
    enum class State { sending, accepted, consumed, completed, cancelled, rejected, unknown };

    std::string id;
    std::string text;
    State state = State::sending;
    std::optional<std::string> sender;

    // The sender of text the program writes for the agent (a role's
    // opening, a resume): never the person's message, never their draft.
    static constexpr const char *programSender = "Quorl";
    bool fromProgram() const { return sender == programSender; }

    // The sender (or "You") with the delivery word of the state.
    std::string label() const;
    // A message of the person's whose delivery failed or was never confirmed
    // can be put back into the composer.
    bool recoverable() const;

    bool operator==(const OutgoingMessage &) const = default;
};

std::string_view rawValue(OutgoingMessage::State state);
std::optional<OutgoingMessage::State> outgoingStateFromRawValue(std::string_view text);

} // namespace quorl
