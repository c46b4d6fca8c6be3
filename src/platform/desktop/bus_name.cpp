#include "platform/desktop/bus_name.h"

#include <QDBusConnection>
#include <QUuid>

namespace quorl {

BusName BusName::connect(const QString &address, const QString &purpose)
{
    if (address.isEmpty())
        return {QDBusConnection::sessionBus().name(), false};
    const QString name = QStringLiteral("quorl-%1-%2").arg(purpose, QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDBusConnection::connectToBus(address, name);
    return {name, true};
}

void BusName::release() const
{
    if (own)
        QDBusConnection::disconnectFromBus(name);
}

} // namespace quorl
