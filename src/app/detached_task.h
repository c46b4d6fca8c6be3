#pragma once

#include <QCoro/QCoroTask>

namespace quorl {

// Runs a main-thread task that nobody awaits. The task words its own
// failures into the state it changes; anything it still throws is dropped.
void startDetached(QCoro::Task<void> task);

} // namespace quorl
