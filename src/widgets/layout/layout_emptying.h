#pragma once

#include <functional>

class QBoxLayout;
class QLayout;
class QWidget;

namespace quorl {

// Takes every item out of `layout`, nested layouts included, and deletes
// each with its widget at once, for views that rebuild their rows.
void emptyLayout(QLayout &layout);

// The same, with each widget hidden at once and deleted when control is
// back in the event loop: for a layout emptied from inside a signal of one
// of its own widgets (a row's button), which must outlive its handler.
void emptyLayoutLater(QLayout &layout);

// Puts `replacement` in the place `old` holds in `layout`, or first in it
// where there is no `old` yet, and lets `old` go as emptyLayoutLater lets
// its widgets go.
void replaceInLayoutLater(QBoxLayout &layout, QWidget *old, QWidget *replacement);

// Runs `fill`, which puts rows into the layout of `list`, while `list` is
// hidden, and then shows it where it holds any: a row put into a shown
// widget is shown on its own, and a showing may lay out the list again with
// every row before it (seconds for a thousand rows of wrapping text) where
// the rows shown together are laid out once. A list with no rows stays
// hidden and takes no room.
void fillHidden(QWidget &list, const std::function<void()> &fill);

} // namespace quorl
