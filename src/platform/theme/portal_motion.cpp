#include "platform/desktop/portal_setting.h"
#include "platform/theme/system_motion.h"

#include <QDBusConnection>
#include <QVariant>

namespace quorl {

PortalMotion::PortalMotion(QObject *parent) : PortalMotion(QDBusConnection::sessionBus(), parent) {}

PortalMotion::PortalMotion(const QDBusConnection &bus, QObject *parent) : SystemMotion(parent)
{
    auto *setting = new PortalSetting(bus, QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::answered, this, &PortalMotion::take);
}

std::optional<bool> PortalMotion::reducedMotion(const QVariant &enableAnimations)
{
    // Only a real flag counts: a text such as "false" would otherwise turn
    // animations off on a portal that answers something else.
    if (enableAnimations.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !enableAnimations.toBool();
}

void PortalMotion::take(const QVariant &value)
{
    const std::optional<bool> reduced = reducedMotion(value);
    if (!reduced || *reduced == m_reduced)
        return;
    m_reduced = *reduced;
    Q_EMIT changed();
}

} // namespace quorl
