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

} // namespace

PortalColourScheme::PortalColourScheme(QObject *parent)
    : SystemColourScheme(parent), m_platform(schemeOf(QGuiApplication::palette()))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting, so a slow or absent portal never holds up the
    // window; the platform's lightness stands in until the answer comes.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceNamespace << colourSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            take(reply.value());
    });
}

void PortalColourScheme::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace == appearanceNamespace && key == colourSchemeKey)
        take(value.variant());
}

void PortalColourScheme::take(const QVariant &value)
{
    // Read answers the setting wrapped in one more variant than the signal
    // carries; unwrap until the number shows.
    QVariant inner = value;
    while (inner.canConvert<QDBusVariant>() && inner.metaType() == QMetaType::fromType<QDBusVariant>())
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
