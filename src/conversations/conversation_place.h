#pragma once

#include <optional>
#include <string>

namespace quorl {

struct Conversation;

// What a conversation is about, as the list's row says it under the title:
// the document it works on, else its subject's kind and its role word, else
// its role alone.
struct ConversationPlace {
    std::string label;
    // A symbol table name.
    std::string symbol;

    // None for an ad hoc conversation about nothing the list can name.
    static std::optional<ConversationPlace> of(const Conversation &conversation);

    bool operator==(const ConversationPlace &) const = default;
};

} // namespace quorl
