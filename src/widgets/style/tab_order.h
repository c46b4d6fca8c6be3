#pragma once

class QScrollArea;
class QString;
class QWidget;

namespace quorl {

// Puts the controls of `block` (it and what it holds that takes the focus),
// in their own order, into the Tab order right after the last control that
// comes before `next`. A part made after the parts around it, such as a
// page that replaces another, otherwise joins the end of its window's Tab
// order, after what is drawn below it.
void placeInTabOrderBefore(QWidget &next, QWidget &block);

// Takes a scrolling column of controls out of the Tab chain, its controls
// staying in it. Its own stop would show no focus and answer no key a
// control inside it does not (a key they leave reaches the column). Tab or
// Shift+Tab coming to a control inside, from within the column or from
// outside it, scrolls the column to that control. While nothing
// inside takes the focus (a column of text only, or before its rows land)
// the column keeps its stop: the keyboard's way to scroll it then, and a
// screen reader hears it as a pane named `name`.
void passTabThrough(QScrollArea &column, const QString &name);

} // namespace quorl
