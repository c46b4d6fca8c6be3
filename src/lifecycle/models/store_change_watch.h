#pragma once

#include "core/notification_hub.h"

#include <functional>

namespace quorl {

class ProjectStore;

// Calls `changed` after each burst of commits of `store` alone, however
// many other records the hub announces; ends with the subscription.
NotificationHub::Subscription watchStoreChanges(NotificationHub &hub, const ProjectStore *store,
                                                std::function<void()> changed);

} // namespace quorl
