#pragma once

#include "platform/desktop/desktop_notifications.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

// Keeps every posted notification; a click is simulated with click().
class FakeNotifications final : public DesktopNotifications {
public:
    std::vector<DesktopNotification> posted;

    void post(const DesktopNotification &notification) override { posted.push_back(notification); }
    void click(const std::string &conversation) const { activated(conversation); }
};

// Keeps every badge written and counts the requests; `front` says whether
// the person looks at the application.
class FakePresence final : public DesktopPresence {
public:
    std::vector<std::optional<int>> badges;
    bool front = false;
    int attentionRequests = 0;
    int activations = 0;

    void setBadge(std::optional<int> count) override { badges.push_back(count); }
    bool inFront() const override { return front; }
    void requestAttention() override { ++attentionRequests; }
    void activate() override { ++activations; }
};

} // namespace quorl::testing
