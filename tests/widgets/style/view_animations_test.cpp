#include "widgets/style/view_animations.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(Blink, StartsOnlyWhenShownWhileActive)
{
    QWidget inactiveView;
    Blink inactive(&inactiveView, false);
    inactiveView.show();
    EXPECT_FALSE(inactive.started());
    EXPECT_EQ(inactive.animation().state(), QAbstractAnimation::Stopped);
    inactive.setActive(true);
    EXPECT_EQ(inactive.opacity(), 1) << "turning active later starts nothing";
    EXPECT_FALSE(inactive.started());

    QWidget view;
    Blink blink(&view, true);
    EXPECT_EQ(blink.opacity(), 1) << "nothing runs before the view is shown";
    view.show();
    ASSERT_TRUE(blink.started());
    EXPECT_EQ(blink.animation().state(), QAbstractAnimation::Running);
    blink.animation().pause();
    struct Moment {
        int milliseconds;
        double opacity;
    };
    const Moment moments[] = {{0, 1}, {400, 0.7}, {800, 0.4}, {1200, 0.7}, {1600, 1}};
    for (const Moment &moment : moments) {
        blink.animation().setCurrentTime(moment.milliseconds);
        EXPECT_NEAR(blink.opacity(), moment.opacity, 0.01) << moment.milliseconds;
    }
    blink.animation().setCurrentTime(200);
    EXPECT_GT(blink.opacity(), 0.85) << "eased in: slow at first";
    blink.setActive(false);
    EXPECT_EQ(blink.opacity(), 1) << "an inactive blink draws at full opacity";
}

QImage paintedRing(const Pulse &pulse)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(10, 14, 20, 12), 6, 6);
    pulse.paint(painter, shape);
    return image;
}

bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(Pulse, GrowsAndFadesARingOnlyWhileActive)
{
    QWidget view;
    Pulse inactive(&view, &view, false);
    Pulse pulse(&view, &view, true);
    EXPECT_EQ(pulse.ringWidth(), 0);
    EXPECT_TRUE(blank(paintedRing(pulse))) << "a ring of no width draws no hairline";
    view.show();
    ASSERT_TRUE(pulse.started());
    EXPECT_FALSE(inactive.started());
    pulse.animation().pause();
    inactive.animation().setCurrentTime(800);
    EXPECT_TRUE(blank(paintedRing(inactive))) << "an inactive pulse draws no ring at all";

    pulse.animation().setCurrentTime(800);
    EXPECT_NEAR(pulse.ringWidth(), 4, 0.01);
    EXPECT_NEAR(pulse.ringOpacity(), 0.225, 0.01);
    const QImage ring = paintedRing(pulse);
    EXPECT_FALSE(blank(ring));
    EXPECT_EQ(qAlpha(ring.pixel(20, 20)), 0) << "a stroke along the outline, not a fill";
    EXPECT_GT(qBlue(ring.pixel(9, 20)), 0) << "reaching past the shape's edge";

    pulse.animation().setCurrentTime(1599);
    EXPECT_NEAR(pulse.ringWidth(), 8, 0.01);
    EXPECT_NEAR(pulse.ringOpacity(), 0, 0.01);
    pulse.animation().setCurrentTime(0);
    EXPECT_EQ(pulse.ringWidth(), 0) << "each cycle starts again from no width";
}

} // namespace
} // namespace quorl
