#pragma once

#include <QString>

class QWidget;

namespace quorl::testing {

// How a failure names a control: its object name, else its text, else its
// accessible name, else its class.
QString controlName(const QWidget &control);

} // namespace quorl::testing
