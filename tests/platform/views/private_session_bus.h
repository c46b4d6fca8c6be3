#pragma once

#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl::testing {

// A private session bus of its own, so a test of the settings portal never
// meets the desktop's. The portal side offers its object as
// "org.freedesktop.portal.Desktop" and sends the change signals; the reader
// under test connects as a client.
class PrivateSessionBusTest : public ::testing::Test {
protected:
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

    QProcess daemon;
    QString address;

    void SetUp() override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it).";
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(waitUntil([this] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished();
        }
    }

    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }
    QDBusConnection client() { return connect(QStringLiteral("client")); }

    void offer(QObject &portal)
    {
        QDBusConnection bus = connect(QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // The change signal as the portal sends it: the value in one variant.
    void announce(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(connect(QStringLiteral("portal")).send(signal));
    }
};

} // namespace quorl::testing
