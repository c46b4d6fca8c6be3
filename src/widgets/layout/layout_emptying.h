#pragma once

class QLayout;

namespace quorl {

// Takes every item out of `layout`, nested layouts included, and deletes
// each with its widget at once, for views that rebuild their rows.
void emptyLayout(QLayout &layout);

// The same, with each widget hidden at once and deleted when control is
// back in the event loop: for a layout emptied from inside a signal of one
// of its own widgets (a row's button), which must outlive its handler.
void emptyLayoutLater(QLayout &layout);

} // namespace quorl
