#pragma once

#include <QScreen>
#include <QSize>
#include <QWidget>

namespace quorl::testing {

// What a size a window declares (its size or its minimum) becomes once the
// window is open on its screen: itself where the screen's free area holds
// it beside the window's decorations, else bounded by that area. The test
// screen is smaller than the larger windows.
inline QSize openedSize(const QWidget &window, QSize declared)
{
    const QSize decorations = window.frameGeometry().size() - window.size();
    return declared.boundedTo(window.screen()->availableGeometry().size() - decorations);
}

} // namespace quorl::testing
