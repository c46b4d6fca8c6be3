#pragma once

class QWidget;

namespace quorl {

// Puts the controls of `block` (it and what it holds that takes the focus),
// in their own order, into the Tab order right after the last control that
// comes before `next`. A part made after the parts around it, such as a
// page that replaces another, otherwise joins the end of its window's Tab
// order, after what is drawn below it.
void placeInTabOrderBefore(QWidget &next, QWidget &block);

} // namespace quorl
