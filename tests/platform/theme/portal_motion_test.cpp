#include "platform/theme/system_motion.h"
#include "platform/views/private_session_bus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorl {

// A settings portal that answers the desktop interface's animation flag the
// way a desktop does, wrapped in one variant more than the change signal.
class FakeMotionPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant enableAnimations = true;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace != QLatin1String("org.gnome.desktop.interface") || key != QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
    }
};

namespace {

using quorl::testing::waitUntil;

class PortalMotionTest : public testing::PrivateSessionBusTest {
protected:
    const QString desktop = QStringLiteral("org.gnome.desktop.interface");
    const QString animations = QStringLiteral("enable-animations");
};

TEST_F(PortalMotionTest, FollowsTheDesktopsAnimationSetting)
{
    FakeMotionPortal portal;
    portal.enableAnimations = false;
    offer(portal);
    PortalMotion motion(client());
    QSignalSpy changes(&motion, &SystemMotion::changed);
    ASSERT_TRUE(waitUntil([&] { return motion.reducedMotion(); }));

    announce(QStringLiteral("org.freedesktop.appearance"), animations, true);
    announce(desktop, QStringLiteral("enable-hot-corners"), true);
    announce(desktop, animations, true);
    ASSERT_TRUE(waitUntil([&] { return !motion.reducedMotion(); }));
    announce(desktop, animations, QStringLiteral("false"));
    announce(desktop, animations, false);
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 3; }));
    EXPECT_TRUE(motion.reducedMotion());
}

TEST_F(PortalMotionTest, AnimatesWhereNoPortalAnswers)
{
    PortalMotion onTheBus(client());
    EXPECT_FALSE(onTheBus.reducedMotion());
    PortalMotion withoutBus(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_FALSE(withoutBus.reducedMotion());
}

TEST(PortalMotionAnswerTest, OnlyAFlagCounts)
{
    const std::vector<std::pair<QVariant, std::optional<bool>>> cases{
        {QVariant(true), false},
        {QVariant(false), true},
        {QVariant(QStringLiteral("false")), std::nullopt},
        {QVariant(0u), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto &[answer, reduced] : cases) {
        SCOPED_TRACE(answer.toString().toStdString());
        EXPECT_EQ(PortalMotion::reducedMotion(answer), reduced);
    }
}

} // namespace
} // namespace quorl

#include "portal_motion_test.moc"
