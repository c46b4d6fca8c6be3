#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {

// Opens a popover from `button`, at the left end of `window`, in two
// windows the size of the screen's free area: one filling it, where the
// popover keeps its left edge on the button's and stays inside the window,
// and one running past the screen's right edge, where the popover slides
// back along the button onto the screen, past the window's left edge if
// need be. Either way it opens under its button. `open` opens the popover
// and hands it back.
inline void expectPopoverUnderItsButton(QWidget &window, const QWidget &button, const std::function<QWidget *()> &open)
{
    const QRect screen = window.screen()->availableGeometry();
    struct Case {
        const char *name;
        QRect window;
        bool onButton;
    };
    const Case cases[] = {
        {"in a window filling the screen's free area", screen, true},
        {"in a window running past the screen's right edge", screen.translated(screen.width() - 300, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.setGeometry(c.window);
        const QWidget *popover = open();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isVisible());
        const QRect shown = popover->frameGeometry();
        const QRect anchor(button.mapToGlobal(QPoint(0, 0)), button.size());
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        if (c.onButton) {
            EXPECT_EQ(shown.left(), anchor.left()) << "its left edge on its button's";
            EXPECT_LE(shown.right(), area.right()) << "inside its window";
        } else {
            EXPECT_EQ(shown.right(), screen.right()) << "slid back onto the screen";
        }
        EXPECT_GE(shown.left(), screen.left()) << "inside its screen";
        EXPECT_LE(shown.right(), screen.right()) << "inside its screen";
        EXPECT_GT(shown.top(), anchor.bottom()) << "it opens under its button";
    }
}

} // namespace quorl::testing
