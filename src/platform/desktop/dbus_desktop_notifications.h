#pragma once

#include "platform/desktop/bus_name.h"
#include "platform/desktop/desktop_notifications.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace quorl {

// Notifications through org.freedesktop.Notifications. The server numbers
// its notifications; each identifier keeps the number of its last one, so
// that posting the identifier again replaces it there. Every call is
// asynchronous; when no notification service is on the bus the call fails
// and nothing is shown.
class DBusDesktopNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    // An empty address means the session bus.
    explicit DBusDesktopNotifications(const QString &busAddress = {}, QObject *parent = nullptr);
    ~DBusDesktopNotifications() override;

    void post(const DesktopNotification &notification) override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    struct Posted {
        uint serverID = 0;
        std::string conversation;
        // A post waits for the server's number of the one before it, so it
        // can replace it.
        bool awaitingNumber = false;
        std::optional<DesktopNotification> waiting;
    };

    void send(const DesktopNotification &notification);
    // The body escaped where the server reads it as markup.
    void notify(const DesktopNotification &notification, bool bodyMarkup);
    void numbered(const std::string &identifier, std::optional<uint> serverID);

    BusName m_bus;
    std::map<std::string, Posted> m_posted;
};

} // namespace quorl
