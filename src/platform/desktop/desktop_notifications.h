#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quorl {

// One notification on the desktop. A later one with the same identifier
// takes the place of the earlier one.
struct DesktopNotification {
    std::string identifier;
    std::string title;
    std::string body;
    // Handed back when the person clicks the notification.
    std::string conversation;

    bool operator==(const DesktopNotification &) const = default;
};

// The desktop's notification service. Posting never blocks and never fails
// loudly: a desktop without the service shows nothing.
class DesktopNotifications {
public:
    using Activation = std::function<void(const std::string &conversation)>;

    virtual ~DesktopNotifications() = default;
    virtual void post(const DesktopNotification &notification) = 0;

    // Called on the main thread with the clicked notification's
    // conversation text, exactly as it was posted.
    void setActivation(Activation activation) { m_activation = std::move(activation); }

protected:
    void activated(const std::string &conversation) const
    {
        if (m_activation)
            m_activation(conversation);
    }

private:
    Activation m_activation;
};

// How the application shows itself on the desktop beyond its windows: the
// launcher badge, whether the person is looking at it, the request for
// attention and bringing it forward.
class DesktopPresence {
public:
    virtual ~DesktopPresence() = default;
    // None removes the badge.
    virtual void setBadge(std::optional<int> count) = 0;
    // The application is active and one of its windows has the focus.
    virtual bool inFront() const = 0;
    virtual void requestAttention() = 0;
    // Raises and activates the application's window; a desktop may refuse
    // the focus.
    virtual void activate() = 0;
};

} // namespace quorl
