#include "conversations/views/conversation_working_glow.h"
#include "platform/theme/system_colours.h"
#include "support/manual_clock.h"
#include "support/views/fixed_motion.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QEvent>
#include <QImage>

#include <tuple>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

// 2001-01-01 00:00:00 UTC, from which the glow counts its phase.
constexpr Date reference{std::chrono::seconds(978'307'200)};

// Counts the times a widget is painted.
class PaintCount final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class ConversationWorkingGlowTest : public ::testing::Test {
protected:
    testing::ManualClock clock{reference + 7s};
    testing::FixedMotion motion;

    std::unique_ptr<ConversationWorkingGlow> shown()
    {
        auto glow = std::make_unique<ConversationWorkingGlow>(clock, motion);
        glow->resize(400, 20);
        glow->show();
        testing::runPostedEvents();
        return glow;
    }

    // Moves the clock on in small steps, letting each asked-for frame be drawn.
    int paintsOver(QWidget &glow, Duration span, Duration step)
    {
        PaintCount count;
        glow.installEventFilter(&count);
        for (Duration passed{}; passed < span; passed += step) {
            clock.advance(step);
            testing::runPostedEvents();
        }
        glow.removeEventFilter(&count);
        return count.paints;
    }
};

TEST_F(ConversationWorkingGlowTest, DrawsAtMostTwentyFramesASecond)
{
    const auto glow = shown();
    EXPECT_EQ(paintsOver(*glow, 1s, 5ms), 20);
    EXPECT_EQ(paintsOver(*glow, 1s, 1ms), 20);
}

TEST_F(ConversationWorkingGlowTest, AsksForNoFramesWhileMotionIsReducedOrItIsHidden)
{
    motion.set(true);
    const auto glow = shown();
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(paintsOver(*glow, 1s, 10ms), 0);

    motion.set(false);
    EXPECT_EQ(clock.pendingCount(), 1u);
    EXPECT_GT(paintsOver(*glow, 200ms, 10ms), 0);

    glow->hide();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ConversationWorkingGlowTest, TheBandTravelsOneWidthEveryFiveSeconds)
{
    const std::vector<std::tuple<Duration, bool, double>> cases{
        {0ms, false, 0},       {1250ms, false, 100},  {2500ms, false, 200}, {4999ms, false, 399.92},
        {5000ms, false, 0},    {7500ms, false, 200},  {-1250ms, false, 300}, {1250ms, true, 0},
        {86'400'000ms, false, 0},
    };
    for (const auto &[since, reduced, expected] : cases) {
        SCOPED_TRACE(std::to_string(since.count()) + (reduced ? " ms, reduced" : " ms"));
        EXPECT_NEAR(ConversationWorkingGlow::shift(reference + since, 400, reduced), expected, 1e-9);
    }
}

TEST_F(ConversationWorkingGlowTest, TwoGlowsShownAtDifferentTimesAreInStep)
{
    const auto first = shown();
    clock.advance(1300ms);
    testing::runPostedEvents();
    const auto second = shown();
    EXPECT_EQ(first->grab().toImage(), second->grab().toImage());
}

TEST_F(ConversationWorkingGlowTest, AStillGlowStartsInBlueAtAFaintOpacity)
{
    motion.set(true);
    const auto glow = shown();
    const QImage image = glow->grab().toImage();
    const QColor under = glow->palette().color(glow->backgroundRole());
    const QColor blue = SystemColours::blue.in(glow->palette());
    const QColor drawn = image.pixelColor(0, 10);
    const auto blended = [&](int from, int to) { return from + (to - from) * ConversationWorkingGlow::opacity; };
    EXPECT_NEAR(drawn.red(), blended(under.red(), blue.red()), 3);
    EXPECT_NEAR(drawn.green(), blended(under.green(), blue.green()), 3);
    EXPECT_NEAR(drawn.blue(), blended(under.blue(), blue.blue()), 3);
}

} // namespace
} // namespace quorl
