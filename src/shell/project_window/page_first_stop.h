#pragma once

class QWidget;

namespace quorl {

// Where the keyboard starts on a page it arrives at: the page's search field
// where it has one (the list pages lead their bar with it, or with a button
// to make something new just before it), else the first of its controls
// that Tab reaches; none while the page offers nothing to stop at. A
// control its layout shows on its next turn counts as shown. Reads the
// window's Tab chain as it stands, so the caller puts it in order first.
QWidget *pageFirstStop(QWidget &page);

} // namespace quorl
