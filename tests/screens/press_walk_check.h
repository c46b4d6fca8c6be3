#pragma once

#include <QStringList>

class QWidget;

namespace quorl::testing {

// Presses every control of `scene`, a child of the shown window `host`, once
// by the keyboard, as a person goes through a window pressing what they
// meet: Space on a button or a box, Return on the rest; a field that takes
// typed text is left alone. Whatever a press opens (a popover, a peek, a
// menu, a dialog, a window) is closed with Escape, or closed as its window
// closes when Escape does not. Tells, one sentence each, where the focus
// then lands wrong: on nothing, on a control hidden or that a screen reader
// finds unnamed, outside the scene, or on the window's first control while
// the control pressed still stands. While a part laid over the scene holds
// the keyboard, the walk presses that part's controls alone.
QStringList pressEveryControl(QWidget &host, QWidget &scene);

} // namespace quorl::testing
