#include "conversations/views/composer/completion_panel.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "widgets/peeks/side_popover.h"
#include "widgets/peeks/window_shape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct RoundedWindow {
    const char *name;
    std::function<QWidget *(QWidget *owner)> make;
};

const std::initializer_list<RoundedWindow> &roundedWindows()
{
    static const std::initializer_list<RoundedWindow> windows{
        {"the composer's suggestions", [](QWidget *owner) { return new CompletionPanel(owner); }},
        {"the new item form", [](QWidget *owner) { return new NewItemPopup([] {}, owner); }},
        {"the side popover", [](QWidget *owner) { return new SidePopover(owner); }},
    };
    return windows;
}

// The window made over its owner at a size with room for its corners.
std::unique_ptr<QWidget> shownRoundedWindow(const RoundedWindow &each, QWidget &owner)
{
    std::unique_ptr<QWidget> window(each.make(&owner));
    window->resize(240, 160);
    window->show();
    return window;
}

// What the window keeps of itself, and its face alone over that, without
// the window's ground under it. A masked window renders from its mask's
// corner.
struct KeptFace {
    QRegion kept;
    QImage face;
};
KeptFace keptFace(QWidget &window)
{
    KeptFace made{window.mask() & window.rect(), QImage(window.size(), QImage::Format_ARGB32_Premultiplied)};
    made.face.fill(Qt::transparent);
    window.render(&made.face, made.kept.boundingRect().topLeft(), QRegion(), QWidget::DrawChildren);
    return made;
}

// Each rounded window shown over an owner, handed with what it keeps of
// itself.
void forEachKeptFace(const std::function<void(const QWidget &window, const KeptFace &shown)> &check)
{
    QWidget owner;
    owner.resize(400, 300);
    for (const RoundedWindow &each : roundedWindows()) {
        SCOPED_TRACE(each.name);
        const std::unique_ptr<QWidget> window = shownRoundedWindow(each, owner);
        check(*window, keptFace(*window));
    }
}

void forEachPixelOf(const QRegion &region, const std::function<void(int x, int y)> &visit)
{
    for (const QRect &run : region)
        for (int y = run.top(); y <= run.bottom(); ++y)
            for (int x = run.left(); x <= run.right(); ++x)
                visit(x, y);
}

// A window drawn with rounded corners shows black where it leaves them
// undrawn on a desktop without a compositor; each is cut to its shape.
// Offscreen, as on such a desktop, nothing blends.
TEST(RoundedWindowsTest, EachIsCutToItsRoundedShape)
{
    QWidget owner;
    owner.resize(400, 300);
    for (const RoundedWindow &each : roundedWindows()) {
        SCOPED_TRACE(each.name);
        const std::unique_ptr<QWidget> window = shownRoundedWindow(each, owner);
        const QRegion shape = window->mask();
        const int right = window->width() - 1;
        const int bottom = window->height() - 1;
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        EXPECT_FALSE(shape.contains(QPoint(right, bottom)));
        EXPECT_TRUE(shape.contains(QPoint(right / 2, bottom / 2)));
        // The outline between the corners stays.
        EXPECT_TRUE(shape.contains(QPoint(right / 2, 0)));
        EXPECT_TRUE(shape.contains(QPoint(right, bottom / 2)));
    }
}

// Without blending a pixel the face half draws shows its colour against
// black: the corners' arc of smoothed pixels showed as a dark jagged line.
// Every pixel the window keeps is one its face draws whole.
TEST(RoundedWindowsTest, WithoutACompositorEveryPixelKeptIsDrawnWhole)
{
    forEachKeptFace([](const QWidget &window, const KeptFace &shown) {
        const QImage &face = shown.face;
        // The faintest the face draws by design: its outline along an edge.
        const int outline = qAlpha(face.pixel(window.width() / 2, 0));
        int faintest = 255;
        QPoint where;
        forEachPixelOf(shown.kept, [&](int x, int y) {
            if (qAlpha(face.pixel(x, y)) < faintest) {
                faintest = qAlpha(face.pixel(x, y));
                where = QPoint(x, y);
            }
        });
        EXPECT_GE(faintest, outline) << "the pixel at " << where.x() << "," << where.y() << " is drawn "
                                     << faintest << " of 255, the outline " << outline;
    });
}

// Without blending the mask keeps only the pixels the face draws whole,
// and the smoothed outline along each rounded corner lay on pixels drawn in
// part: the corners were cut out of it, leaving the outline short of each.
// Every pixel at the kept shape's edge is one of the outline's, corners
// included.
TEST(RoundedWindowsTest, WithoutACompositorTheOutlineRunsRoundEachCorner)
{
    forEachKeptFace([](const QWidget &window, const KeptFace &shown) {
        const QRegion &kept = shown.kept;
        const QImage &face = shown.face;
        ASSERT_FALSE(kept.isEmpty());
        // Just inside the top edge's outline: the face's fill.
        const QRgb fill = face.pixel(window.width() / 2, 1);
        const auto inside = [&](int x, int y) { return kept.contains(QPoint(x, y)); };
        int edges = 0;
        forEachPixelOf(kept, [&](int x, int y) {
            if (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1))
                return;
            ++edges;
            EXPECT_NE(face.pixel(x, y), fill) << "the edge pixel at " << x << "," << y << " is the fill's";
        });
        EXPECT_GT(edges, 0);
    });
}

// Where the desktop blends, the smoothed edge stays, over what lies behind.
TEST(RoundedWindowsTest, WhereTheDesktopBlendsTheSmoothedEdgeStays)
{
    const QSize size(120, 80);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QImage face(size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::white);
        painter.drawPath(shape);
    }
    // Without blending the face is drawn whole, pixel by pixel, and the two
    // tests above hold what the mask keeps of it.
    const QRegion blended = windowShapeMask(shape, size, true);
    bool smoothed = false;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int drawn = qAlpha(face.pixel(x, y));
            if (drawn > 0)
                EXPECT_TRUE(blended.contains(QPoint(x, y))) << x << "," << y << " is drawn " << drawn;
            smoothed = smoothed || (drawn > 0 && drawn < 255);
        }
    EXPECT_TRUE(smoothed) << "the corners are smoothed";
}

} // namespace
} // namespace quorl
