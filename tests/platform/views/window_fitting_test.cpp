#include "platform/views/window_fitting.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fit.h"
#include "support/manual_clock.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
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

// The title bar and borders a window manager puts around a window, which
// it reports only once the window is on screen.
constexpr QMargins titleBar(1, 22, 1, 1);

class WindowFittingTest : public ::testing::Test {
protected:
    bool reported = false;
    testing::ManualClock clock;
    // The test platform's own thin frame, and the title bar once reported.
    WindowFitting fitting{clock, [this](const QWidget &window) { return decorations(window); }};
    SceneRegistry registry;
    std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();

    static QSize tooLarge() { return freeArea().size() + QSize(300, 400); }

    // The window's size with the decorations the desktop has reported.
    QSize framed(const QWidget &window) const { return window.size().grownBy(decorations(window)); }

    QMargins decorations(const QWidget &window) const
    {
        const QMargins own = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
        return reported ? own + titleBar : own;
    }
};

// Every way a window of the application comes on screen: the scene
// registry, a window made and shown by its owner (the project window's
// sheets, the launcher, notices) and a dialog of another window.
TEST_F(WindowFittingTest, AWindowLargerThanTheScreenOpensInsideItsFreeAreaHoweverItIsOpened)
{
    registry.declare({QStringLiteral("item"), QStringLiteral("Item"), SceneKind::singleWindow, tooLarge(),
                      freeArea().size() + QSize(100, 0), SceneStyle::hiddenTitleBar,
                      [](const std::optional<WindowValue> &) { return new QLabel; }});
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
    };
    for (const Case &each : std::initializer_list<Case>{
             {"through the scene registry", [this] { return registry.open(QStringLiteral("item")); }},
             {"a window of its own",
              [] {
                  auto *window = new QWidget;
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  window->setMinimumSize(tooLarge() - QSize(200, 0));
                  window->resize(tooLarge());
                  window->show();
                  return window;
              }},
             {"a dialog of a window",
              [this] {
                  auto *dialog = new QDialog(owner.get());
                  dialog->setAttribute(Qt::WA_DeleteOnClose);
                  dialog->resize(tooLarge());
                  dialog->open();
                  return dialog;
              }},
         }) {
        SCOPED_TRACE(each.name);
        QWidget *window = each.open();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(freeArea().contains(window->frameGeometry()));
        EXPECT_EQ(window->frameGeometry().size(), freeArea().size());
        EXPECT_LE(window->minimumSize().width(), freeArea().width());
        EXPECT_LE(window->minimumSize().height(), freeArea().height());
        window->close();
    }

    // One that fits keeps its size, where the desktop puts it.
    QWidget fits;
    fits.resize(720, 520);
    fits.show();
    EXPECT_EQ(fits.size(), QSize(720, 520));
    EXPECT_TRUE(freeArea().contains(fits.frameGeometry()));
}

TEST_F(WindowFittingTest, AFrameTheDesktopReportsAfterShowingIsFittedOnceItIsKnown)
{
    QWidget window;
    window.resize(tooLarge());
    window.show();
    ASSERT_EQ(framed(window), freeArea().size());

    // The window manager frames the window and moves it into place.
    reported = true;
    QMoveEvent placed(window.pos(), window.pos());
    QCoreApplication::sendEvent(&window, &placed);
    EXPECT_EQ(framed(window), freeArea().size()) << "its frame is a title bar taller than the area";

    // Settled, it keeps what the person makes of it: a larger size, and
    // hidden and shown again.
    clock.advance(WindowFitting::settling);
    const QSize larger = window.size() + QSize(0, 10);
    window.resize(larger);
    QCoreApplication::sendEvent(&window, &placed);
    EXPECT_EQ(window.size(), larger);
    window.hide();
    window.show();
    EXPECT_EQ(window.size(), larger);
}

// A window that fits the area is left where the desktop puts it, unless
// the desktop puts it so that its frame runs past the area's edge (a
// settings window below a scaled screen's bottom): its title bar reported
// only once it stands there, or known from the start, and placed once or
// placed again after it was brought inside, as a window manager that
// answers the window's own move does. Each time it is brought inside by
// the least that does it, at its size.
TEST_F(WindowFittingTest, AWindowPlacedSoThatItsFrameRunsPastTheEdgeIsMovedInside)
{
    for (const bool knownAtShowing : {false, true}) {
        SCOPED_TRACE(knownAtShowing ? "title bar known at showing" : "title bar reported after placing");
        reported = knownAtShowing;
        QWidget window;
        window.resize(freeArea().size() - QSize(200, 30));
        window.show();
        ASSERT_EQ(window.size(), freeArea().size() - QSize(200, 30)) << "it fits, its title bar too";
        reported = true;
        const auto placeAt = [&window](QPoint at) {
            window.move(at);
            QMoveEvent placed(window.pos(), window.pos());
            QCoreApplication::sendEvent(&window, &placed);
        };
        // The desktop's placing: its bottom edge on the area's, as the frame
        // it knew was; then again a little lower, a moment later.
        const int frameHeight = framed(window).height() - (knownAtShowing ? 0 : titleBar.top() + titleBar.bottom());
        const int placedTop = freeArea().bottom() + 1 - frameHeight + (knownAtShowing ? 15 : 0);
        for (const int lower : {0, 15}) {
            SCOPED_TRACE(lower ? "placed again" : "placed");
            clock.advance(WindowFitting::settling / 4);
            placeAt({freeArea().left() + 50, placedTop + lower});
            EXPECT_TRUE(freeArea().contains(QRect(window.frameGeometry().topLeft(), framed(window))));
            EXPECT_EQ(window.frameGeometry().left(), freeArea().left() + 50)
                << "moved by the least that brings it inside";
            EXPECT_EQ(window.size(), freeArea().size() - QSize(200, 30));
        }

        // Settled, it is the person's: a later move past the edge stands.
        clock.advance(WindowFitting::settling);
        placeAt({freeArea().left() + 50, freeArea().bottom() - 40});
        EXPECT_EQ(window.frameGeometry().top(), freeArea().bottom() - 40);
    }
}

TEST_F(WindowFittingTest, AWindowHiddenOrMaximisedBeforeItsFrameIsReportedKeepsItsSize)
{
    QWidget hidden;
    hidden.resize(tooLarge());
    hidden.show();
    hidden.hide();
    QWidget maximised;
    maximised.resize(tooLarge());
    maximised.show();
    maximised.setWindowState(Qt::WindowMaximized);
    const QSize hiddenSize = hidden.size();
    const QSize maximisedSize = maximised.size();

    reported = true;
    hidden.show();
    for (QWidget *window : {&hidden, &maximised}) {
        QMoveEvent placed(window->pos(), window->pos());
        QCoreApplication::sendEvent(window, &placed);
    }
    EXPECT_EQ(hidden.size(), hiddenSize);
    EXPECT_EQ(maximised.size(), maximisedSize);
}

TEST_F(WindowFittingTest, PopupsAndToolWindowsAreLeftToTheirOwners)
{
    for (const Qt::WindowType type : {Qt::Popup, Qt::Tool, Qt::ToolTip}) {
        SCOPED_TRACE(int(type));
        QWidget popup(owner.get(), type);
        popup.resize(tooLarge());
        popup.show();
        EXPECT_EQ(popup.size(), tooLarge());
    }
}

} // namespace
} // namespace quorl
