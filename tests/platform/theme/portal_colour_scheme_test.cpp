#include "platform/theme/system_colour_scheme.h"
#include "platform/views/private_session_bus.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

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

class PortalColourSchemeTest : public testing::PrivateSessionBusTest {
protected:
    void announce(const QString &key, uint value)
    {
        PrivateSessionBusTest::announce(QStringLiteral("org.freedesktop.appearance"), key, value);
    }
};

TEST_F(PortalColourSchemeTest, ReadsThePortalsSchemeAndFollowsItsChanges)
{
    FakeSettingsPortal portal;
    portal.colourScheme = 1;
    offer(portal);
    PortalColourScheme scheme(client());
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
    PortalColourScheme scheme(client());
    QGuiApplication::setPalette(before);
    EXPECT_EQ(scheme.scheme(), ColourScheme::dark);
}

} // namespace
} // namespace quorl

#include "portal_colour_scheme_test.moc"
