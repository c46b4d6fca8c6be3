#include "platform/views/scene_registry.h"
#include "platform/views/window_fit.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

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

// A 1400 × 900 screen whose top panel takes 32.
TEST(WindowFitTest, AWindowKeepsItsSizeWhereTheFreeAreaHoldsItElseTakesTheLargestThatFitsInsideIt)
{
    const QRect area(0, 32, 1400, 868);
    struct Case {
        const char *name;
        QSize wanted;
        QPoint at;
        QRect frame;
    };
    for (const Case &each : std::initializer_list<Case>{
             {"fits where it stands", {860, 620}, {100, 100}, {100, 100, 860, 620}},
             {"too tall: the area's height, below the panel", {1190, 1037}, {0, 0}, {0, 32, 1190, 868}},
             {"too wide and too tall: the whole area", {1440, 880}, {200, 50}, {0, 32, 1400, 868}},
             {"fits, but would stand past the right edge", {900, 600}, {700, 100}, {500, 100, 900, 600}},
         }) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(fittedWindowFrame(each.wanted, each.at, area), each.frame);
    }
}

TEST_F(SceneRegistryTest, AWindowLargerThanTheScreenOpensInsideItsFreeArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize tooLarge = area.size() + QSize(300, 400);
    registry.declare({QStringLiteral("item"), QStringLiteral("Item"), SceneKind::singleWindow, tooLarge,
                      area.size() + QSize(100, 0), SceneStyle::hiddenTitleBar,
                      [](const std::optional<WindowValue> &) { return new QLabel; }});
    QWidget *window = registry.open(QStringLiteral("item"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    EXPECT_EQ(window->frameGeometry().size(), area.size());
    EXPECT_LE(window->minimumSize().width(), area.width());
    EXPECT_LE(window->minimumSize().height(), area.height());

    // One that fits keeps its size, where the desktop puts it.
    QWidget *fitting = registry.open(QStringLiteral("conversation"),
                                     windowValue(TabbedTarget{QStringLiteral("c"), QStringLiteral("files")}));
    EXPECT_EQ(fitting->size(), QSize(720, 520));
    EXPECT_TRUE(area.contains(fitting->frameGeometry()));
}

} // namespace
} // namespace quorl
