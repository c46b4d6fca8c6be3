#pragma once

#include "support/user_input.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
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

// Whether `stop`, a control Tab reached, is a scrolling column around
// controls of its own that take Tab within `scene`: a stop on it shows no
// focus of theirs and does nothing with the keys they would not. A text
// view keeps its stop, where its keys move through the text.
inline bool columnOfControls(const QWidget &stop, const QWidget &scene)
{
    if (!qobject_cast<const QAbstractScrollArea *>(&stop) || qobject_cast<const QTextEdit *>(&stop)
        || qobject_cast<const QPlainTextEdit *>(&stop))
        return false;
    const QList<QWidget *> inside = stop.findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [&scene](const QWidget *widget) {
        return scene.isAncestorOf(widget) && widget->isVisibleTo(&scene) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
    });
}

} // namespace quorl::testing
