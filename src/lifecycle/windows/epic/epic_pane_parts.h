#pragma once

class QWidget;

namespace quorl {

// The small indeterminate progress indicator an epic pane shows, centred in
// all the room left, while its first read runs.
QWidget *epicPaneSpinner();

} // namespace quorl
