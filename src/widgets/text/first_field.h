#pragma once

class QWidget;

namespace quorl {

// Puts the keyboard focus in the first text field inside `area`, in Tab
// order, that is shown, enabled and editable: a sheet, a dialog or a page
// opens ready to be typed in. Whether there was one.
bool focusFirstField(QWidget &area);

} // namespace quorl
