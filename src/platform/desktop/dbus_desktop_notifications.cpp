#include "platform/desktop/dbus_desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace quorl {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(const QString &busAddress, QObject *parent)
    : QObject(parent), m_bus(BusName::connect(busAddress, QStringLiteral("notifications")))
{
    QDBusConnection bus(m_bus.name);
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
}

DBusDesktopNotifications::~DBusDesktopNotifications()
{
    QDBusConnection bus(m_bus.name);
    bus.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                   SLOT(actionInvoked(uint, QString)));
    bus.disconnect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                   SLOT(notificationClosed(uint, uint)));
    m_bus.release();
}

void DBusDesktopNotifications::post(const DesktopNotification &notification)
{
    Posted &posted = m_posted[notification.identifier];
    if (posted.awaitingNumber) {
        posted.waiting = notification;
        return;
    }
    send(notification);
}

void DBusDesktopNotifications::send(const DesktopNotification &notification)
{
    Posted &posted = m_posted[notification.identifier];
    posted.conversation = notification.conversation;
    posted.awaitingNumber = true;
    // A server that reads the body as markup would draw an agent's "<b>" and
    // fetch the image or follow the link it names; it is asked each time, as
    // the server on the bus may change.
    const QDBusMessage asked =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection(m_bus.name).asyncCall(asked), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                notify(notification, reply.isValid() && reply.value().contains(QStringLiteral("body-markup")));
            });
}

void DBusDesktopNotifications::notify(const DesktopNotification &notification, bool bodyMarkup)
{
    const Posted &posted = m_posted[notification.identifier];
    const QString body = QString::fromStdString(notification.body);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("quorl")}};
    call << QStringLiteral("Quorl") << posted.serverID << QString() << QString::fromStdString(notification.title)
         << (bodyMarkup ? body.toHtmlEscaped() : body) << QStringList{defaultAction, QStringLiteral("Open")} << hints
         << -1;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection(m_bus.name).asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                numbered(identifier, reply.isValid() ? std::optional<uint>(reply.value()) : std::nullopt);
            });
}

void DBusDesktopNotifications::numbered(const std::string &identifier, std::optional<uint> serverID)
{
    const auto found = m_posted.find(identifier);
    if (found == m_posted.end())
        return;
    Posted &posted = found->second;
    posted.awaitingNumber = false;
    if (serverID)
        posted.serverID = *serverID;
    if (auto waiting = std::exchange(posted.waiting, std::nullopt))
        send(*waiting);
}

void DBusDesktopNotifications::actionInvoked(uint id, const QString &action)
{
    if (action != defaultAction || id == 0)
        return;
    for (const auto &[identifier, posted] : m_posted)
        if (posted.serverID == id) {
            // The handler may post again, which changes the map.
            const std::string conversation = posted.conversation;
            activated(conversation);
            return;
        }
}

void DBusDesktopNotifications::notificationClosed(uint id, uint)
{
    if (id == 0)
        return;
    for (auto &[identifier, posted] : m_posted)
        if (posted.serverID == id)
            posted.serverID = 0;
}

} // namespace quorl
