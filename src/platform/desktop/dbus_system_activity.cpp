#include "platform/desktop/dbus_system_activity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace quorl {
namespace {

// A bus that is there but does not answer must not stall the main thread
// for the default 25 seconds.
constexpr int callTimeoutMs = 2000;

class LogindHold final : public SystemActivity::Hold {
public:
    explicit LogindHold(QDBusUnixFileDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}

private:
    // logind releases the inhibitor when the last copy of the descriptor
    // closes, which the descriptor object does when it goes.
    QDBusUnixFileDescriptor m_descriptor;
};

class ScreenSaverHold final : public SystemActivity::Hold {
public:
    explicit ScreenSaverHold(uint cookie) : m_cookie(cookie) {}
    ~ScreenSaverHold() override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << m_cookie;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }

private:
    uint m_cookie;
};

class UnavailableHold final : public SystemActivity::Hold {
public:
    std::optional<std::string> limitation() const override
    {
        return "No idle inhibitor answered on D-Bus (neither logind nor a screen saver service), so the system may "
               "idle-sleep while agents work.";
    }
};

std::unique_ptr<SystemActivity::Hold> inhibitThroughLogind(const QString &who, const QString &why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << who << why << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid())
        return nullptr;
    return std::make_unique<LogindHold>(descriptor);
}

std::unique_ptr<SystemActivity::Hold> inhibitThroughScreenSaver(const QString &who, const QString &why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    call << who << why;
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    return std::make_unique<ScreenSaverHold>(reply.arguments().constFirst().toUInt());
}

} // namespace

DBusSystemActivity::DBusSystemActivity(std::string applicationName) : m_applicationName(std::move(applicationName)) {}

std::unique_ptr<SystemActivity::Hold> DBusSystemActivity::begin(const std::string &reason)
{
    const QString who = QString::fromStdString(m_applicationName);
    const QString why = QString::fromStdString(reason);
    if (auto hold = inhibitThroughLogind(who, why))
        return hold;
    if (auto hold = inhibitThroughScreenSaver(who, why))
        return hold;
    return std::make_unique<UnavailableHold>();
}

} // namespace quorl
