#include "platform/desktop/portal_setting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorl {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSetting::PortalSetting(const QDBusConnection &given, QString nameSpace, QString key, QObject *parent)
    : QObject(parent), m_nameSpace(std::move(nameSpace)), m_key(std::move(key))
{
    QDBusConnection bus = given;
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << m_nameSpace << m_key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        // A change signal that came first is newer than this answer.
        if (!reply.isError() && !m_answered)
            take(reply.value());
    });
}

QVariant PortalSetting::unwrapped(const QVariant &value)
{
    // Read answers the setting wrapped in one more variant than the signal
    // carries; unwrap until the value shows.
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    return inner;
}

void PortalSetting::settingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == m_nameSpace && arguments[1].toString() == m_key)
        take(arguments[2]);
}

void PortalSetting::take(const QVariant &value)
{
    m_answered = true;
    Q_EMIT answered(unwrapped(value));
}

} // namespace quorl
