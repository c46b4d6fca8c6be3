#include "platform/system_colour_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace quorl {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");

// Receives the portal's change signal whole, so no slot signature has to
// match its D-Bus arguments.
class SettingChangedReceiver final : public QObject {
    Q_OBJECT
public:
    SettingChangedReceiver(std::function<void(const QVariant &)> take, QObject *parent)
        : QObject(parent), m_take(std::move(take))
    {
    }

public Q_SLOTS:
    void settingChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 3 && arguments[0].toString() == appearanceNamespace
            && arguments[1].toString() == colourSchemeKey)
            m_take(arguments[2]);
    }

private:
    std::function<void(const QVariant &)> m_take;
};

} // namespace

PortalColourScheme::PortalColourScheme(QObject *parent) : PortalColourScheme(QDBusConnection::sessionBus(), parent) {}

PortalColourScheme::PortalColourScheme(const QDBusConnection &given, QObject *parent)
    : SystemColourScheme(parent), m_platform(schemeOf(QGuiApplication::palette()))
{
    QDBusConnection bus = given;
    if (!bus.isConnected())
        return;
    auto *receiver = new SettingChangedReceiver([this](const QVariant &value) { take(value); }, this);
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), receiver,
                SLOT(settingChanged(QDBusMessage)));
    // Asked without waiting, so a slow or absent portal never holds up the
    // window; the platform's lightness stands in until the answer comes.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceNamespace << colourSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        // A change signal that came first is newer than this answer.
        if (!reply.isError() && !m_portal)
            take(reply.value());
    });
}

void PortalColourScheme::take(const QVariant &value)
{
    // Read answers the setting wrapped in one more variant than the signal
    // carries; unwrap until the number shows.
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    bool isNumber = false;
    const uint setting = inner.toUInt(&isNumber);
    if (!isNumber)
        return;
    // 1 asks for dark; 0 (no preference) and 2 (light) are light.
    const ColourScheme scheme = setting == 1 ? ColourScheme::dark : ColourScheme::light;
    const bool differs = scheme != this->scheme();
    m_portal = scheme;
    if (differs)
        Q_EMIT changed();
}

} // namespace quorl

#include "portal_colour_scheme.moc"
