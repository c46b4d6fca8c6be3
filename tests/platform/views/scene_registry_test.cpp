#include "platform/views/scene_registry.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorl {

// A window value whose identity leaves out the tab it opens on, as a
// conversation window's does.
struct TabbedTarget {
    QString id;
    QString tab;
};

QString windowIdentity(const TabbedTarget &target)
{
    return target.id;
}

namespace {

using quorl::testing::waitUntil;

class SceneRegistryTest : public ::testing::Test {
protected:
    SceneRegistry registry;
    int built = 0;

    void SetUp() override
    {
        registry.declare({QStringLiteral("conversation"), QStringLiteral("Conversation"), SceneKind::windowGroup,
                          QSize(720, 520), QSize(600, 400), SceneStyle::hiddenTitleBar,
                          [this](const std::optional<WindowValue> &value) {
                              ++built;
                              return new QLabel(value ? value->value.value<TabbedTarget>().tab : QString());
                          }});
        registry.declare({QStringLiteral("app-settings"), QStringLiteral("Settings"), SceneKind::singleWindow,
                          QSize(860, 620), QSize(), SceneStyle::hiddenTitleBar,
                          [this](const std::optional<WindowValue> &) {
                              ++built;
                              return new QLabel;
                          }});
    }
};

TEST_F(SceneRegistryTest, OpensOneWindowPerIdentityAndRaisesItTheSecondTime)
{
    QWidget *first = registry.open(QStringLiteral("conversation"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("files")}));
    QWidget *other = registry.open(QStringLiteral("conversation"), windowValue(TabbedTarget{QStringLiteral("b"), QStringLiteral("files")}));
    ASSERT_TRUE(waitUntil([other] { return other->isActiveWindow(); }));
    QWidget *again = registry.open(QStringLiteral("conversation"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("details")}));
    EXPECT_EQ(again, first);
    EXPECT_NE(other, first);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(registry.windows(QStringLiteral("conversation")).size(), 2u);
    EXPECT_TRUE(waitUntil([first] { return first->isActiveWindow(); }));
    EXPECT_EQ(first->windowTitle(), QLatin1String("Conversation"));
    EXPECT_EQ(first->size(), QSize(720, 520));
    EXPECT_EQ(first->minimumSize(), QSize(600, 400));
}

TEST_F(SceneRegistryTest, ForgetsAClosedWindowAndMakesANewOneForItsValue)
{
    QWidget *first = registry.open(QStringLiteral("conversation"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("files")}));
    QPointer<QWidget> closed = first;
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed.isNull());
    EXPECT_TRUE(registry.windows(QStringLiteral("conversation")).empty());
    QWidget *reopened = registry.open(QStringLiteral("conversation"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("files")}));
    EXPECT_EQ(built, 2);
    EXPECT_EQ(registry.windows(QStringLiteral("conversation")), std::vector<QWidget *>{reopened});
}

TEST_F(SceneRegistryTest, KeepsOneSingleWindowAndMakesAGroupWindowPerOpeningWithoutAValue)
{
    QWidget *settings = registry.open(QStringLiteral("app-settings"));
    EXPECT_EQ(registry.open(QStringLiteral("app-settings")), settings);
    EXPECT_NE(registry.open(QStringLiteral("conversation")), registry.open(QStringLiteral("conversation")));
    EXPECT_EQ(built, 3);
}

TEST_F(SceneRegistryTest, AContentThatDeclinesTheValueOpensNoWindow)
{
    registry.declare({QStringLiteral("detail"), QStringLiteral("Detail"), SceneKind::windowGroup, QSize(), QSize(),
                      SceneStyle::hiddenTitleBar,
                      [](const std::optional<WindowValue> &value) -> QWidget * {
                          if (!value || value->value.value<TabbedTarget>().tab != QLatin1String("made"))
                              return nullptr;
                          return new QLabel;
                      }});
    EXPECT_EQ(registry.open(QStringLiteral("detail"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("missing")})),
              nullptr);
    EXPECT_TRUE(registry.windows(QStringLiteral("detail")).empty());
    EXPECT_NE(registry.open(QStringLiteral("detail"), windowValue(TabbedTarget{QStringLiteral("a"), QStringLiteral("made")})),
              nullptr);
    EXPECT_EQ(registry.windows(QStringLiteral("detail")).size(), 1u);
}

} // namespace
} // namespace quorl
