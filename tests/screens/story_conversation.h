#pragma once

#include "core/conversations/conversation.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"

#include <functional>

namespace quorl::testing {

class ViewFixture;

// The developer conversation of the story "Checkout" in the fixture's
// record; `fill` adds what the scene shows of it, once for both appearances.
Conversation storyConversation(ViewFixture &fixture,
                               const std::function<void(const Item &story, const RoleConversation &row)> &fill);

} // namespace quorl::testing
