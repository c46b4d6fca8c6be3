#pragma once

#include <QString>

class QWidget;

namespace quorl::testing {

// What a screen reader finds wrong with a control Tab lands on: one that
// has no name, or that reads as a filler, a part of the window that takes
// no input, rather than as the control it is. Empty when nothing is.
QString assistiveFault(QWidget &stop);

} // namespace quorl::testing
