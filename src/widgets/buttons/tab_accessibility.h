#pragma once

class QAbstractButton;

namespace quorl {

// Makes a painted button that picks one page of several read as a page tab
// to assistive technology, selected while it is checked, inside a tab list
// (its parent); choosing it presses the button. A checkable button alone
// reads as a check box. Called first thing in the button's constructor:
// assistive technology keeps what it read at the button's first change.
void announceAsTab(QAbstractButton &button);

} // namespace quorl
