#include "platform/system_colour_scheme.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl {

// The settings portal as a desktop answers it: Read wraps the setting in
// one variant more than the change signal carries.
class FakeSettingsPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colourScheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colourScheme)));
    }
};

namespace {

using quorl::testing::waitUntil;

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A private session bus of its own, so the test never meets the desktop's.
class PortalColourSchemeTest : public ::testing::Test {
protected:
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

    void offer(FakeSettingsPortal &portal)
    {
        QDBusConnection bus = connect(QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void announce(const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(connect(QStringLiteral("portal")).send(signal));
    }
};

TEST_F(PortalColourSchemeTest, ReadsThePortalsSchemeAndFollowsItsChanges)
{
    FakeSettingsPortal portal;
    portal.colourScheme = 1;
    offer(portal);
    PortalColourScheme scheme(connect(QStringLiteral("client")));
    QSignalSpy changes(&scheme, &SystemColourScheme::changed);
    ASSERT_TRUE(waitUntil([&] { return scheme.scheme() == ColourScheme::dark; }));

    announce(QStringLiteral("accent-color"), 0);
    announce(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(waitUntil([&] { return scheme.scheme() == ColourScheme::light; }));
    announce(QStringLiteral("color-scheme"), 0);
    announce(QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 3; }));
    EXPECT_EQ(scheme.scheme(), ColourScheme::dark);
}

TEST_F(PortalColourSchemeTest, FallsBackToThePlatformPaletteWhereNoPortalAnswers)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    const QPalette before = QGuiApplication::palette();
    QGuiApplication::setPalette(dark);
    PortalColourScheme scheme(connect(QStringLiteral("client")));
    QGuiApplication::setPalette(before);
    EXPECT_EQ(scheme.scheme(), ColourScheme::dark);
}

} // namespace
} // namespace quorl

#include "portal_colour_scheme_test.moc"
