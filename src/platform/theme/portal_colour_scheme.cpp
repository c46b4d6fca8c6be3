#include "platform/desktop/portal_setting.h"
#include "platform/theme/system_colour_scheme.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPalette>

namespace quorl {

PortalColourScheme::PortalColourScheme(QObject *parent) : PortalColourScheme(QDBusConnection::sessionBus(), parent) {}

PortalColourScheme::PortalColourScheme(const QDBusConnection &bus, QObject *parent)
    : SystemColourScheme(parent), m_platform(schemeOf(QGuiApplication::palette()))
{
    // The platform's lightness stands in until the portal answers.
    auto *setting = new PortalSetting(bus, QStringLiteral("org.freedesktop.appearance"),
                                      QStringLiteral("color-scheme"), this);
    connect(setting, &PortalSetting::answered, this, &PortalColourScheme::take);
}

void PortalColourScheme::take(const QVariant &value)
{
    bool isNumber = false;
    const uint setting = value.toUInt(&isNumber);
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
