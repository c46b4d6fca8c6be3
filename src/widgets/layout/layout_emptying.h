#pragma once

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

} // namespace quorl
