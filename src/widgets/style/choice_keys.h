#pragma once

class QAbstractButton;

namespace quorl {

// A row of choices of which one is chosen (a colour of several, an
// appearance) is one Tab stop, as the desktop keeps a group of radio
// buttons: Tab stops at the chosen choice (the row's first while none is)
// and passes the others, and the arrow keys move to the choice before or
// after it in the row and choose it, as a press would. The row is the
// button's parent; its choices are the buttons in it that are kept so.
void keepChoiceInOneStop(QAbstractButton &choice);

} // namespace quorl
