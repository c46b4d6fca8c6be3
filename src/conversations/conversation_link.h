#pragma once

#include <QUuid>

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The two links the application answers: a saved conversation's
// (quorl-native-poc://chat/<UUID>) and the pattern registry's install link
// (quorl://install-pattern/<percent-encoded pattern id>). They only take a
// link apart; finding and opening what it names is the link handler's work,
// which tries the pattern form first.
struct ConversationLink {
    static constexpr std::string_view conversationPrefix = "quorl-native-poc://chat/";

    // The link the copy-link actions put on the clipboard.
    static std::string of(const QUuid &conversation);
    // None unless the text is a well-formed conversation link.
    static std::optional<QUuid> conversationID(std::string_view url);
    // None unless the text is a well-formed pattern-install link.
    static std::optional<std::string> patternID(std::string_view url);
};

} // namespace quorl
