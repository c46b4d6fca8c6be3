#pragma once

namespace quorl {

// The lifecycle prompts that a view embedding a conversation leaves out of
// the conversation view's input region. A host that shows the conversation
// beside its own questions and review (the planning page's item pane)
// passes both; every other place passes the empty set, so all appear.
struct ConversationHosting {
    int rawValue = 0;

    static constexpr int hidesQuestions = 1;
    static constexpr int hidesReview = 2;

    bool contains(int option) const { return (rawValue & option) == option; }

    bool operator==(const ConversationHosting &) const = default;
};

} // namespace quorl
