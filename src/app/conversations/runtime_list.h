#pragma once

#include <memory>
#include <vector>

namespace quorl {

class ConversationRuntime;

// The listed conversations, in list order.
using RuntimeList = std::vector<std::shared_ptr<ConversationRuntime>>;

} // namespace quorl
