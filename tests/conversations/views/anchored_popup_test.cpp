#include "conversations/views/anchored_popup.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A popup wider than its button opens above it, its right edge on the
// button's where the window holds it so, else slid along the button into
// the window, and past a window too narrow for it only as far as the
// screen's edge.
TEST(AnchoredPopupTest, ThePopupSlidesAlongItsButtonIntoTheWindowAndTheScreen)
{
    enum class Edge { buttonRight, windowLeft, screenLeft, screenRight };
    struct Case {
        const char *name;
        QRect window;
        int buttonLeft;
        Edge linedUp;
    };
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    constexpr int popupWidth = 390;
    constexpr int buttonWidth = 60;
    const QRect full(screen.topLeft(), QSize(screen.width(), 300));
    const Case cases[] = {
        {"at the right edge of a window filling the screen", full, screen.width() - buttonWidth - 8, Edge::buttonRight},
        {"at the left edge of a window filling the screen", full, 8, Edge::windowLeft},
        {"in a window narrower than the popup, at the screen's left edge", QRect(screen.topLeft(), QSize(200, 300)), 8,
         Edge::screenLeft},
        {"in a window running past the screen's right edge", QRect(screen.right() - 99, screen.top(), 400, 300), 8,
         Edge::screenRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(c.window);
        auto *button = new QWidget(&window);
        button->setGeometry(c.buttonLeft, 250, buttonWidth, 24);
        window.show();
        AnchoredPopup popup(button, popupWidth);
        popup.column()->addWidget(new QWidget);
        popup.showAboveAnchor();
        const QRect shown = popup.frameGeometry();
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        switch (c.linedUp) {
        case Edge::buttonRight:
            EXPECT_EQ(shown.right(), anchor.right());
            break;
        case Edge::windowLeft:
            EXPECT_EQ(shown.left(), window.mapToGlobal(QPoint(0, 0)).x());
            break;
        case Edge::screenLeft:
            EXPECT_EQ(shown.left(), screen.left());
            break;
        case Edge::screenRight:
            EXPECT_EQ(shown.right(), screen.right());
            break;
        }
        EXPECT_EQ(shown.width(), popupWidth);
        EXPECT_LT(shown.bottom(), anchor.top()) << "it opens above its button";
    }
}

} // namespace
} // namespace quorl
