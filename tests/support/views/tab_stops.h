#pragma once

#include "support/user_input.h"

#include <QApplication>
#include <QWidget>

#include <vector>

namespace quorl::testing {

// The controls Tab stops on after `from`, in the order it reaches them,
// pressed until the focus comes back to `from` (or leaves its window) or
// `presses` times.
inline std::vector<QWidget *> tabStopsAfter(QWidget &from, int presses = 80)
{
    from.setFocus(Qt::TabFocusReason);
    std::vector<QWidget *> stops;
    for (int press = 0; press < presses; ++press) {
        QWidget *at = QApplication::focusWidget();
        if (!at)
            break;
        keyClick(at, Qt::Key_Tab);
        QWidget *reached = QApplication::focusWidget();
        if (!reached || reached == &from || reached->window() != from.window())
            break;
        stops.push_back(reached);
    }
    return stops;
}

} // namespace quorl::testing
