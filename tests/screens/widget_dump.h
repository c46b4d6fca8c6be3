#pragma once

#include <QString>

class QWidget;

namespace quorl::testing {

// One line per named widget under `root` (and root itself): class, object
// name, geometry in root's coordinates, visible text, font pixel size and
// weight, foreground and background colour; so a screen can be checked
// against its sizes, colours and texts by reading.
QString dumpWidgets(const QWidget &root);

} // namespace quorl::testing
