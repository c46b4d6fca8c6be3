#pragma once

#include "workspace/views/terminal_screen.h"

#include <QByteArray>

#include <string>

namespace quorl {

// What is wrong with the screen's state as libvterm holds it, or nothing:
// the cursor must be on the grid and the scrolling region a run of its
// rows. The region is asked for as a program asks (DECRQSS), after the
// string or sequence the output may have left open is cancelled, so this
// is a last look: `answers` is where the screen's reports to the program
// go.
std::string unsoundCursor(const TerminalScreen &screen);
std::string unsoundScreen(TerminalScreen &screen, QByteArray &answers);

} // namespace quorl
