#pragma once

class QAbstractButton;
class QWidget;

namespace quorl {

// Ctrl+Return and the keypad's Ctrl+Enter press `button` from anywhere in
// `form`, where Return itself belongs to the form's fields (a new line in a
// text of several lines, the next field): the one key that finishes a form
// whose button the person would otherwise have to reach by Tab. A button
// disabled or hidden is not pressed.
void pressWithCtrlReturn(QWidget &form, QAbstractButton &button);

} // namespace quorl
