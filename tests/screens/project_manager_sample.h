#pragma once

#include <memory>

namespace quorl {
class ConversationRuntime;
}

namespace quorl::testing {

class ViewFixture;

// The project's project-manager conversation, listed with a short exchange.
std::shared_ptr<ConversationRuntime> projectManagerConversation(ViewFixture &fixture);

} // namespace quorl::testing
